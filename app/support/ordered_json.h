#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <vector>

class QJsonObject;
class QJsonArray;

namespace kirt {

class JsonTextWriter;

// A JSON value whose objects keep their members in the order they were added. Files and
// stored texts whose layout is fixed (exports, the day-plan and replay-queue codecs) are
// written from it; everywhere else QJsonObject serves, since key order carries no meaning.
class OrderedJson {
public:
    enum class Type { Null, Bool, Integer, Real, String, Array, Object };
    struct Member;

    // The constructors are defined below Member: the member lists need it complete.
    OrderedJson();
    OrderedJson(std::nullptr_t);
    OrderedJson(bool value);
    OrderedJson(int value);
    OrderedJson(qint64 value);
    OrderedJson(double value);
    OrderedJson(const QString &value);
    OrderedJson(const QStringList &values);

    static OrderedJson object();
    static OrderedJson array();
    // A copy of a Qt JSON value. Objects list the keys named in keyOrder first, in that order
    // (keys the object lacks are skipped), then any other keys sorted by their UTF-16 text, as
    // Qt sorts them. Nested objects list all their keys sorted.
    static OrderedJson fromJson(const QJsonValue &value, const QStringList &keyOrder = {});

    Type type() const { return _type; }
    bool isNull() const { return _type == Type::Null; }

    // Makes room for that many object members, for writers that know how many they add.
    void reserveMembers(qsizetype count);
    // Object members: insert appends, or replaces the value of an existing key in place.
    OrderedJson &insert(const QString &key, OrderedJson value);
    const std::vector<Member> &members() const { return _members; }
    const OrderedJson *find(const QString &key) const;
    // Array items.
    OrderedJson &append(OrderedJson value);
    const std::vector<OrderedJson> &items() const { return _items; }

    bool toBool() const { return _bool; }
    qint64 toInteger() const { return _type == Type::Real ? qint64(_real) : _integer; }
    double toReal() const { return _type == Type::Integer ? double(_integer) : _real; }
    const QString &toString() const { return _string; }

    QJsonValue toJsonValue() const;

    // The JSON text: compact when indent is 0, else pretty-printed with that many blanks per
    // level. Reals are always written with a fraction (3 as 3.0), non-ASCII text is written
    // as is, and only quotes, backslashes and control characters are escaped.
    QString toJsonText(int indent = 0) const;
    // Writes the text of this value as it stands at that depth of a document written with that
    // indent, for writers that stream a large document piece by piece.
    void appendJsonText(JsonTextWriter &out, int indent, int depth) const { write(out, indent, depth); }

    friend bool operator==(const OrderedJson &a, const OrderedJson &b);

private:
    void write(JsonTextWriter &out, int indent, int depth) const;
    // About the length of the written text, so that it can be reserved at once: growing a text
    // of many megabytes step by step costs more than writing it.
    qsizetype sizeEstimate(int indent, int depth) const;

    Type _type = Type::Null;
    bool _bool = false;
    qint64 _integer = 0;
    double _real = 0;
    QString _string;
    std::vector<Member> _members;
    std::vector<OrderedJson> _items;
};

struct OrderedJson::Member {
    QString key;
    OrderedJson value;
    friend bool operator==(const Member &, const Member &) = default;
};

// Defined here, where Member is complete: clang instantiates the vector's reserve at once.
inline void OrderedJson::reserveMembers(qsizetype count)
{
    _members.reserve(size_t(count));
}

inline OrderedJson::OrderedJson() = default;
inline OrderedJson::OrderedJson(std::nullptr_t)
{ }
inline OrderedJson::OrderedJson(bool value) : _type(Type::Bool), _bool(value)
{ }
inline OrderedJson::OrderedJson(int value) : _type(Type::Integer), _integer(value)
{ }
inline OrderedJson::OrderedJson(qint64 value) : _type(Type::Integer), _integer(value)
{ }
inline OrderedJson::OrderedJson(double value) : _type(Type::Real), _real(value)
{ }
inline OrderedJson::OrderedJson(const QString &value) : _type(Type::String), _string(value)
{ }

// Writes a real the way the stored formats expect: the shortest text that reads back as the
// same double, with ".0" added to whole values.
QString formatJsonReal(double value);

} // namespace kirt
