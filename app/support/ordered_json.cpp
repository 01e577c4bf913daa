/*
 * Builds, converts, compares and writes JSON values that keep their members in order. The type tag
 * decides which one field of a value counts, and conversion, comparison and writing each switch on
 * it and recurse into items and members. Text output takes two passes over the tree: the first
 * estimates the length so the writer can reserve it, the second writes. Objects are plain lists
 * searched from the front, so keeping keys unique is the work of the code that adds members.
 */
#include "support/ordered_json.h"

#include "support/json_text_writer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVariant>

#include <algorithm>

namespace kirt {

OrderedJson::OrderedJson(const QStringList &values) : _type(Type::Array)
{
    _items.reserve(size_t(values.size()));
    for (const QString &value : values)
        _items.emplace_back(value);
}

OrderedJson OrderedJson::object()
{
    OrderedJson json;
    json._type = Type::Object;
    return json;
}

OrderedJson OrderedJson::array()
{
    OrderedJson json;
    json._type = Type::Array;
    return json;
}

// The recursive calls pass no keyOrder, so the given order holds for the outermost object only. An
// undefined value becomes null.
OrderedJson OrderedJson::fromJson(const QJsonValue &value, const QStringList &keyOrder)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return {};
    case QJsonValue::Bool:
        return OrderedJson(value.toBool());
    case QJsonValue::Double: {
        // Qt keeps integers apart from reals internally; the variant tells which one it holds.
        const QVariant variant = value.toVariant();
        if (variant.typeId() == QMetaType::LongLong || variant.typeId() == QMetaType::Int)
            return OrderedJson(variant.toLongLong());
        return OrderedJson(value.toDouble());
    }
    case QJsonValue::String:
        return OrderedJson(value.toString());
    case QJsonValue::Array: {
        OrderedJson out = array();
        const QJsonArray source = value.toArray();
        out._items.reserve(size_t(source.size()));
        for (const QJsonValue &item : source)
            out._items.push_back(fromJson(item));
        return out;
    }
    case QJsonValue::Object: {
        OrderedJson out = object();
        const QJsonObject source = value.toObject();
        out._members.reserve(size_t(source.size()));
        for (const QString &key : keyOrder) {
            const auto it = source.constFind(key);
            if (it != source.constEnd())
                out._members.push_back({key, fromJson(it.value())});
        }
        // Only look for keys outside the order when the object has some.
        if (qsizetype(out._members.size()) < source.size()) {
            // Marks where the named keys end, so that sorting and removing repeats below leave
            // them alone. With the order c and the keys a, b, c this is 1, and only a and b are
            // sorted.
            const auto ordered = qsizetype(out._members.size());
            for (auto it = source.constBegin(); it != source.constEnd(); ++it) {
                if (!keyOrder.contains(it.key()))
                    out._members.push_back({it.key(), fromJson(it.value())});
            }
            // Qt keeps keys sorted by their UTF-16 text, except that the order it gives keys
            // beyond the Basic Multilingual Plane depends on how the object was built, and then
            // a key given twice can even stay twice. Sorting here, with the later value of a
            // repeated key kept as Qt's reader means to, gives one text for one content.
            const auto tail = out._members.begin() + ordered;
            // The sort has to be stable: equal keys must stay in source order, or the later value
            // could no longer be told from the earlier one.
            std::stable_sort(tail, out._members.end(), [](const Member &a, const Member &b) { return a.key < b.key; });
            // Walking backwards, unique keeps the last of each run of equal keys.
            const auto kept = std::unique(out._members.rbegin(), std::make_reverse_iterator(tail),
                [](const Member &a, const Member &b) { return a.key == b.key; });
            // The survivors sit at the back, so the leftovers to erase lie in front of them. For
            // a:1, a:2, b:3 the backward walk keeps b:3 and a:2, kept.base() points at a:2, and
            // a:1 is erased.
            out._members.erase(tail, kept.base());
        }
        return out;
    }
    }
    return {};
}

// A value of another type is first replaced by an empty object and loses what it held. The key is
// compared with the members already there, so adding many members one by one takes quadratic time;
// fromJson appends to the list directly instead.
OrderedJson &OrderedJson::insert(const QString &key, OrderedJson value)
{
    if (_type != Type::Object) {
        *this = object();
    }
    for (Member &member : _members) {
        if (member.key == key) {
            member.value = std::move(value);
            return *this;
        }
    }
    _members.push_back({key, std::move(value)});
    return *this;
}

// The pointer leads into the member list, so adding a member can leave it dangling. A value that
// is no object has no members and gives null.
const OrderedJson *OrderedJson::find(const QString &key) const
{
    for (const Member &member : _members) {
        if (member.key == key)
            return &member.value;
    }
    return nullptr;
}

OrderedJson &OrderedJson::append(OrderedJson value)
{
    // As with insert, a value of another type is dropped and an empty array takes its place.
    if (_type != Type::Array)
        *this = array();
    _items.push_back(std::move(value));
    return *this;
}

QJsonValue OrderedJson::toJsonValue() const
{
    switch (_type) {
    case Type::Null:
        return QJsonValue::Null;
    case Type::Bool:
        return _bool;
    case Type::Integer:
        return _integer;
    case Type::Real:
        return _real;
    case Type::String:
        return _string;
    case Type::Array: {
        QJsonArray out;
        for (const OrderedJson &item : _items)
            out.append(item.toJsonValue());
        return out;
    }
    case Type::Object: {
        // QJsonObject sorts its keys, so the member order is lost on this way out.
        QJsonObject out;
        for (const Member &member : _members)
            out.insert(member.key, member.value.toJsonValue());
        return out;
    }
    }
    return QJsonValue::Null;
}

QString formatJsonReal(double value)
{
    QString text;
    JsonTextWriter out(text);
    out.real(value);
    // The writer is destroyed only after the return value is made, so the text has to be finished
    // by hand first.
    out.finish();
    return text;
}

// Expects the caller to have placed the start of the value already, so it breaks lines only inside
// containers: children go one level deeper, and the closing bracket returns to the container's own
// depth.
void OrderedJson::write(JsonTextWriter &out, int indent, int depth) const
{
    switch (_type) {
    case Type::Null:
        out.null();
        return;
    case Type::Bool:
        out.boolean(_bool);
        return;
    case Type::Integer:
        out.integer(_integer);
        return;
    case Type::Real:
        out.real(_real);
        return;
    case Type::String:
        out.string(_string);
        return;
    case Type::Array:
        if (_items.empty()) {
            out.raw(u"[]");
            return;
        }
        out.raw(u'[');
        for (size_t i = 0; i < _items.size(); ++i) {
            if (i > 0)
                out.raw(u',');
            out.newline(indent, depth + 1);
            _items[i].write(out, indent, depth + 1);
        }
        out.newline(indent, depth);
        out.raw(u']');
        return;
    case Type::Object:
        if (_members.empty()) {
            out.raw(u"{}");
            return;
        }
        out.raw(u'{');
        for (size_t i = 0; i < _members.size(); ++i) {
            out.memberName(_members[i].key, i == 0, indent, depth + 1);
            _members[i].value.write(out, indent, depth + 1);
        }
        out.newline(indent, depth);
        out.raw(u'}');
        return;
    }
}

// Leans towards too much for short numbers and leaves out escapes. With indent 2 at depth 0,
// lineStart is 1 + 2 * 1 = 3, so an array of two numbers counts as 2 + 3 + 2 * (3 + 1 + 20) = 53.
qsizetype OrderedJson::sizeEstimate(int indent, int depth) const
{
    const qsizetype lineStart = indent > 0 ? 1 + qsizetype(indent) * (depth + 1) : 0;
    switch (_type) {
    case Type::Null:
    case Type::Bool:
        return 5;
    case Type::Integer:
    case Type::Real:
        // The longest qint64, the minimum with its sign, has 20 characters; a real can be longer.
        return 20;
    case Type::String:
        return _string.size() + 2;
    case Type::Array: {
        qsizetype total = 2 + lineStart;
        for (const OrderedJson &item : _items)
            total += lineStart + 1 + item.sizeEstimate(indent, depth + 1);
        return total;
    }
    case Type::Object: {
        qsizetype total = 2 + lineStart;
        // The 5 covers two quotes, a colon, a blank and a comma.
        for (const Member &member : _members)
            total += lineStart + member.key.size() + 5 + member.value.sizeEstimate(indent, depth + 1);
        return total;
    }
    }
    return 0;
}

QString OrderedJson::toJsonText(int indent) const
{
    QString text;
    const qsizetype estimate = sizeEstimate(indent, 0);
    // The extra eighth leaves room for escapes and long reals, which the estimate does not count.
    JsonTextWriter out(text, estimate + estimate / 8);
    write(out, indent, 0);
    out.finish();
    return text;
}

// Types must match, so the integer 3 differs from the real 3.0. Members are compared in order, so
// objects with the same content in another order differ, and a real NaN is unequal even to itself.
bool operator==(const OrderedJson &a, const OrderedJson &b)
{
    if (a._type != b._type)
        return false;
    switch (a._type) {
    case OrderedJson::Type::Null:
        return true;
    case OrderedJson::Type::Bool:
        return a._bool == b._bool;
    case OrderedJson::Type::Integer:
        return a._integer == b._integer;
    case OrderedJson::Type::Real:
        return a._real == b._real;
    case OrderedJson::Type::String:
        return a._string == b._string;
    case OrderedJson::Type::Array:
        return a._items == b._items;
    case OrderedJson::Type::Object:
        return a._members == b._members;
    }
    return false;
}

} // namespace kirt
