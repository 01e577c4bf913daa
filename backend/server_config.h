#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace kirt::backend {

class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The server's settings: an optional JSON file whose keys are dotted names ("auth.autoconfirm")
// or nested objects of the same meaning, plus the secrets. Secrets come from the file; any
// that it lacks are generated once from the secure random source into "<data>/secrets.json",
// readable only by the owner. Nothing secret is built into the program.
class ServerConfig {
public:
    // Reads the file (when given) and the data folder's secrets, creating the folder and the
    // secrets on first use. Throws ConfigError.
    static ServerConfig load(const QString &dataDir, const QString &configFile);

    QJsonValue value(const QString &key) const { return _values.value(key); }
    QString text(const QString &key, const QString &fallback = {}) const;
    qint64 integer(const QString &key, qint64 fallback) const;
    bool boolean(const QString &key, bool fallback) const;
    QStringList list(const QString &key, const QStringList &fallback) const;
    void set(const QString &key, const QJsonValue &value) { _values.insert(key, value); }

    const QByteArray &jwtSecret() const { return _jwtSecret; }
    const QByteArray &storageSigningSecret() const { return _storageSecret; }
    const QByteArray &encryptionKey() const { return _encryptionKey; }

private:
    QHash<QString, QJsonValue> _values;
    QByteArray _jwtSecret;
    QByteArray _storageSecret;
    QByteArray _encryptionKey;
};

} // namespace kirt::backend
