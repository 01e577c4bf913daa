#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <variant>

namespace kirt {

// The device's key-value store: settings, caches and the replay queue, kept between runs.
// Reads come from memory; every change is written to one JSON file, atomically, at the end
// of the current event-loop turn (so a burst of changes costs one write and no caller waits
// for the disk). Values keep their type: text, integer, real, boolean or text list.
// Secrets never go here (see SecretStore).
class DeviceStore : public QObject {
    Q_OBJECT
public:
    enum class ValueType { Text, Integer, Real, Boolean, TextList };

    // Opens the store kept in the file at filePath, reading what an earlier run wrote. A file
    // that cannot be read is set aside beside it (".unreadable") and the store starts empty.
    explicit DeviceStore(QString filePath, QObject *parent = nullptr);
    // Writes any change not yet on disk.
    ~DeviceStore() override;

    const QString &filePath() const { return _filePath; }

    // The value of a key, or none when the key is absent or holds another type.
    // (An integer also reads as a real.)
    std::optional<QString> getString(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    std::optional<double> getDouble(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;
    std::optional<QStringList> getStringList(const QString &key) const;
    std::optional<ValueType> typeOf(const QString &key) const;

    bool containsKey(const QString &key) const { return _values.contains(key); }
    // Every key, sorted.
    QStringList keys() const;

    void setString(const QString &key, const QString &value);
    void setInt(const QString &key, qint64 value);
    void setDouble(const QString &key, double value);
    void setBool(const QString &key, bool value);
    void setStringList(const QString &key, const QStringList &value);
    void remove(const QString &key);
    void clear();

    // Writes pending changes now. False when the file could not be written (the changes stay
    // pending and are tried again with the next change or flush).
    bool flush();

private:
    using Value = std::variant<QString, qint64, double, bool, QStringList>;

    void load();
    void put(const QString &key, Value value);
    void scheduleFlush();

    QString _filePath;
    QHash<QString, Value> _values;
    bool _dirty = false;
    bool _flushScheduled = false;
};

// Reading the shared store before the entry point has opened it.
class DeviceStoreUnavailable : public std::runtime_error {
public:
    DeviceStoreUnavailable();
};

// The store the entry point opens before anything else and keeps for the process.
// Throws DeviceStoreUnavailable while none is set.
DeviceStore &sharedPrefs();
bool hasSharedPrefs();
// Sets (or, with null, clears) the process's store; the caller keeps ownership.
void setSharedPrefs(DeviceStore *store);

} // namespace kirt
