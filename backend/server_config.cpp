/*
 * Builds the server's settings from an optional JSON file and a generated secrets file. load()
 * flattens the configured JSON into dotted keys, completes secrets.json in the data folder, and
 * then chooses each secret, with the configured one going first. The typed getters read the
 * flattened map and return their fallback when a key is absent or has another JSON type.
 */
#include "server_config.h"

#include "crypto.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace kirt::backend {

namespace {

constexpr int secretBytes = 32;

// Recurses into objects only, so {"auth": {"autoconfirm": true}} is stored as "auth.autoconfirm",
// while an array stays whole under its key.
void flatten(const QJsonObject &object, const QString &prefix, QHash<QString, QJsonValue> &out)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString key = prefix.isEmpty() ? it.key() : prefix + u'.' + it.key();
        if (it.value().isObject())
            flatten(it.value().toObject(), key, out);
        else
            out.insert(key, it.value());
    }
}

QJsonObject readJsonFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ConfigError("cannot read " + path.toStdString());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw ConfigError("not a JSON object: " + path.toStdString());
    return document.object();
}

// Counts UTF-8 bytes. A value that is not a string becomes empty here and is refused as too short.
QByteArray secretFrom(const QJsonValue &value, const char *name)
{
    const QByteArray bytes = value.toString().toUtf8();
    if (bytes.size() < secretBytes)
        throw ConfigError(std::string(name) + " must hold at least 32 characters");
    return bytes;
}

} // namespace

ServerConfig ServerConfig::load(const QString &dataDir, const QString &configFile)
{
    ServerConfig config;
    if (!configFile.isEmpty())
        flatten(readJsonFile(configFile), {}, config._values);

    QDir dir(dataDir);
    if (!dir.exists() && !QDir().mkpath(dataDir))
        throw ConfigError("cannot create the data folder " + dataDir.toStdString());
    QFile::setPermissions(dataDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QString secretsPath = dir.filePath(u"secrets.json"_s);
    QJsonObject stored;
    if (QFile::exists(secretsPath))
        stored = readJsonFile(secretsPath);
    bool changed = false;
    // Looks for flat dotted names, as written below, so a nested object in secrets.json would not
    // be found. All three keys are filled in even when the configuration supplies them.
    const auto ensure = [&](const QString &key) {
        if (!stored.value(key).isString()) {
            stored.insert(key, crypto::base64Url(crypto::randomBytes(secretBytes)));
            changed = true;
        }
    };
    for (const QString &key : {u"auth.jwt_secret"_s, u"storage.signing_secret"_s, u"secrets.encryption_key"_s})
        ensure(key);
    if (changed) {
        // QSaveFile writes to a temporary file and replaces the old one on commit, so a failed
        // write leaves earlier secrets intact.
        QSaveFile file(secretsPath);
        if (!file.open(QIODevice::WriteOnly))
            throw ConfigError("cannot write " + secretsPath.toStdString());
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(QJsonDocument(stored).toJson());
        if (!file.commit())
            throw ConfigError("cannot write " + secretsPath.toStdString());
    }
    // Also covers a file that already existed and was not rewritten above.
    QFile::setPermissions(secretsPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // A configured key wins by being present, even with an unusable value, which then fails in
    // secretFrom instead of falling back to the stored one.
    const auto pick = [&](const QString &key) {
        return config._values.contains(key) ? config._values.value(key) : stored.value(key);
    };
    config._jwtSecret = secretFrom(pick(u"auth.jwt_secret"_s), "auth.jwt_secret");
    config._storageSecret = secretFrom(pick(u"storage.signing_secret"_s), "storage.signing_secret");
    // The encryption key must be exactly 32 bytes: a longer configured text is hashed down.
    config._encryptionKey = crypto::sha256(secretFrom(pick(u"secrets.encryption_key"_s), "secrets.encryption_key"));
    // Must follow the picks above; afterwards value() and text() no longer give out the secrets.
    for (const QString &key : {u"auth.jwt_secret"_s, u"storage.signing_secret"_s, u"secrets.encryption_key"_s})
        config._values.remove(key);
    return config;
}

QString ServerConfig::text(const QString &key, const QString &fallback) const
{
    const QJsonValue v = _values.value(key);
    return v.isString() ? v.toString() : fallback;
}

// Drops the fraction, so 2.9 gives 2; a number written as a string gives the fallback.
qint64 ServerConfig::integer(const QString &key, qint64 fallback) const
{
    const QJsonValue v = _values.value(key);
    return v.isDouble() ? qint64(v.toDouble()) : fallback;
}

bool ServerConfig::boolean(const QString &key, bool fallback) const
{
    const QJsonValue v = _values.value(key);
    return v.isBool() ? v.toBool() : fallback;
}

QStringList ServerConfig::list(const QString &key, const QStringList &fallback) const
{
    const QJsonValue v = _values.value(key);
    if (!v.isArray())
        return fallback;
    QStringList items;
    // An item that is not a string becomes an empty string and keeps its place.
    for (const QJsonValue &item : v.toArray())
        items.append(item.toString());
    return items;
}

} // namespace kirt::backend
