/*
 * Keeps typed settings in memory and mirrors them to one JSON file. The constructor loads the
 * file, and from then on getters read only the map. Setters go through put, which marks the store
 * dirty and schedules a flush that writes the whole map. Each value is saved with a type name,
 * because JSON alone does not tell an integer from a real. One store can also be installed as the
 * process-wide one behind sharedPrefs.
 */
#include "support/device_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTimer>

#include <cmath>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

constexpr int fileFormat = 1;

DeviceStore *theSharedPrefs = nullptr;

// These names are part of the file format: load compares against them, so a renamed one makes
// values saved earlier count as malformed.
QString typeName(DeviceStore::ValueType type)
{
    switch (type) {
    case DeviceStore::ValueType::Text:
        return u"text"_s;
    case DeviceStore::ValueType::Integer:
        return u"integer"_s;
    case DeviceStore::ValueType::Real:
        return u"real"_s;
    case DeviceStore::ValueType::Boolean:
        return u"boolean"_s;
    case DeviceStore::ValueType::TextList:
        return u"text_list"_s;
    }
    return {};
}

} // namespace

DeviceStore::DeviceStore(QString filePath, QObject *parent) : QObject(parent), _filePath(std::move(filePath))
{
    load();
}

DeviceStore::~DeviceStore()
{
    // Without this, sharedPrefs would hand out a destroyed store instead of throwing.
    if (theSharedPrefs == this)
        theSharedPrefs = nullptr;
    // A flush still waiting on the zero timer is cancelled with this object, so the latest changes
    // are written here.
    flush();
}

void DeviceStore::load()
{
    QFile file(_filePath);
    // A missing file is the normal first start and leaves the store empty without a warning.
    if (!file.exists())
        return;
    const auto setAside = [this](const char *why) {
        qWarning("DeviceStore: %s is unreadable (%s); starting empty", qPrintable(_filePath), why);
        const QString aside = _filePath + u".unreadable"_s;
        // QFile::rename does not overwrite, so an older set-aside copy has to go first. Moving the
        // bad file keeps its content from being replaced by the next flush.
        QFile::remove(aside);
        QFile::rename(_filePath, aside);
    };
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("DeviceStore: cannot open %s: %s", qPrintable(_filePath), qPrintable(file.errorString()));
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    // Closed before setAside may rename it, since some platforms refuse to rename an open file.
    file.close();
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        setAside("not a JSON object");
        return;
    }
    const QJsonObject root = document.object();
    const QJsonObject values = root.value(u"values"_s).toObject();
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const QJsonObject entry = it.value().toObject();
        const QString type = entry.value(u"type"_s).toString();
        const QJsonValue value = entry.value(u"value"_s);
        // The type name and the JSON kind must agree. An entry where they differ is skipped with a
        // warning, and the others still load.
        if (type == typeName(ValueType::Text) && value.isString()) {
            _values.insert(it.key(), value.toString());
        } else if (type == typeName(ValueType::Integer) && value.isDouble()) {
            // toInteger keeps large 64-bit values exact, where a double is exact only up to 2^53.
            _values.insert(it.key(), value.toInteger());
        } else if (type == typeName(ValueType::Real) && (value.isDouble() || value.isString())) {
            // Non-finite reals have no JSON number form and are kept as text.
            _values.insert(it.key(), value.isDouble() ? value.toDouble() : value.toString().toDouble());
        } else if (type == typeName(ValueType::Boolean) && value.isBool()) {
            _values.insert(it.key(), value.toBool());
        } else if (type == typeName(ValueType::TextList) && value.isArray()) {
            QStringList list;
            for (const QJsonValue &item : value.toArray())
                list.append(item.toString());
            _values.insert(it.key(), list);
        } else {
            qWarning("DeviceStore: skipping the malformed value of %s", qPrintable(it.key()));
        }
    }
}

// A missing key and a key holding another type both give nullopt; typeOf tells the two apart.
std::optional<QString> DeviceStore::getString(const QString &key) const
{
    const auto it = _values.constFind(key);
    if (it == _values.constEnd() || !std::holds_alternative<QString>(*it))
        return std::nullopt;
    return std::get<QString>(*it);
}

std::optional<qint64> DeviceStore::getInt(const QString &key) const
{
    const auto it = _values.constFind(key);
    if (it == _values.constEnd() || !std::holds_alternative<qint64>(*it))
        return std::nullopt;
    return std::get<qint64>(*it);
}

std::optional<double> DeviceStore::getDouble(const QString &key) const
{
    const auto it = _values.constFind(key);
    if (it == _values.constEnd())
        return std::nullopt;
    if (std::holds_alternative<double>(*it))
        return std::get<double>(*it);
    // An integer widens to a real, so 3 stored by setInt reads as 3.0. The reverse does not hold:
    // getInt gives nullopt for a stored real.
    if (std::holds_alternative<qint64>(*it))
        return double(std::get<qint64>(*it));
    return std::nullopt;
}

std::optional<bool> DeviceStore::getBool(const QString &key) const
{
    const auto it = _values.constFind(key);
    if (it == _values.constEnd() || !std::holds_alternative<bool>(*it))
        return std::nullopt;
    return std::get<bool>(*it);
}

std::optional<QStringList> DeviceStore::getStringList(const QString &key) const
{
    const auto it = _values.constFind(key);
    if (it == _values.constEnd() || !std::holds_alternative<QStringList>(*it))
        return std::nullopt;
    return std::get<QStringList>(*it);
}

std::optional<DeviceStore::ValueType> DeviceStore::typeOf(const QString &key) const
{
    const auto it = _values.constFind(key);
    if (it == _values.constEnd())
        return std::nullopt;
    // Works only while the ValueType enumerators stand in the same order as the alternatives of
    // Value; flush relies on the same cast, so reorder both together.
    return ValueType(it->index());
}

QStringList DeviceStore::keys() const
{
    QStringList result = _values.keys();
    result.sort();
    return result;
}

void DeviceStore::setString(const QString &key, const QString &value)
{
    put(key, value);
}
void DeviceStore::setInt(const QString &key, qint64 value)
{
    put(key, value);
}
void DeviceStore::setDouble(const QString &key, double value)
{
    put(key, value);
}
void DeviceStore::setBool(const QString &key, bool value)
{
    put(key, value);
}
void DeviceStore::setStringList(const QString &key, const QStringList &value)
{
    put(key, value);
}

void DeviceStore::put(const QString &key, Value value)
{
    const auto it = _values.find(key);
    // An equal value causes no write. The comparison includes the type, so storing the integer 3
    // over the real 3.0 is a change.
    if (it != _values.end() && *it == value)
        return;
    _values.insert(key, std::move(value));
    scheduleFlush();
}

void DeviceStore::remove(const QString &key)
{
    if (_values.remove(key))
        scheduleFlush();
}

void DeviceStore::clear()
{
    if (_values.isEmpty())
        return;
    _values.clear();
    scheduleFlush();
}

void DeviceStore::scheduleFlush()
{
    _dirty = true;
    if (_flushScheduled)
        return;
    _flushScheduled = true;
    // Ten set calls in one event handler end in a single write once control returns to the event
    // loop. An explicit flush in between clears _dirty, and this one then finds nothing to do.
    QTimer::singleShot(0, this, [this] {
        _flushScheduled = false;
        flush();
    });
}

// True means the file has nothing left to catch up on, which includes the case where nothing had
// changed.
bool DeviceStore::flush()
{
    if (!_dirty)
        return true;
    QJsonObject values;
    for (auto it = _values.constBegin(); it != _values.constEnd(); ++it) {
        const ValueType type = ValueType(it->index());
        QJsonValue value;
        switch (type) {
        case ValueType::Text:
            value = std::get<QString>(*it);
            break;
        case ValueType::Integer:
            value = std::get<qint64>(*it);
            break;
        case ValueType::Real: {
            const double real = std::get<double>(*it);
            // Infinity is saved as the text "inf", which load turns back into a real.
            value = std::isfinite(real) ? QJsonValue(real) : QJsonValue(QString::number(real));
            break;
        }
        case ValueType::Boolean:
            value = std::get<bool>(*it);
            break;
        case ValueType::TextList:
            value = QJsonArray::fromStringList(std::get<QStringList>(*it));
            break;
        }
        // The integer 3 becomes {"type":"integer","value":3} under its key.
        values.insert(it.key(), QJsonObject {{u"type"_s, typeName(type)}, {u"value"_s, value}});
    }
    const QJsonObject root {{u"format"_s, fileFormat}, {u"values"_s, values}};

    // QSaveFile does not create missing folders.
    QDir().mkpath(QFileInfo(_filePath).absolutePath());
    QSaveFile file(_filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning("DeviceStore: cannot write %s: %s", qPrintable(_filePath), qPrintable(file.errorString()));
        return false;
    }
    // Preferences are the user's own business: readable by the user only.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
    // commit also reports errors from the write before it, and on failure the previous file stays
    // in place.
    if (!file.commit()) {
        qWarning("DeviceStore: cannot write %s: %s", qPrintable(_filePath), qPrintable(file.errorString()));
        return false;
    }
    // Cleared only after a successful commit. After a failure the store stays dirty, so the next
    // change, explicit flush or the destructor tries again.
    _dirty = false;
    return true;
}

DeviceStoreUnavailable::DeviceStoreUnavailable() : std::runtime_error("The device store is not open yet")
{ }

// Throws while no store is installed; code that may run that early can ask hasSharedPrefs first.
DeviceStore &sharedPrefs()
{
    if (!theSharedPrefs)
        throw DeviceStoreUnavailable();
    return *theSharedPrefs;
}

bool hasSharedPrefs()
{
    return theSharedPrefs != nullptr;
}

// Takes no ownership. Null uninstalls the store, and a destroyed store uninstalls itself.
void setSharedPrefs(DeviceStore *store)
{
    theSharedPrefs = store;
}

} // namespace kirt
