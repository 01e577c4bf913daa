#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

// Where the app keeps secrets (the session's tokens, the verifiers of sign-in flows it
// started): the system's secret service when one answers, else one file per secret in a
// folder that only the user can read. Never the device store, never a log.
// Operations run one at a time, in the order they were asked for.
class SecretStore : public QObject {
    Q_OBJECT
public:
    enum class Mode {
        SystemFirst, // the system's secret service, the protected files where none answers
        FileOnly,    // the protected files only
    };

    SecretStore(QString serviceName, QString fallbackFolder, Mode mode = Mode::SystemFirst, QObject *parent = nullptr);
    ~SecretStore() override;

    // The secret stored under name, or none. Names are short identifiers ([A-Za-z0-9_-]).
    QCoro::Task<std::optional<QString>> read(QString name);
    // False when neither the secret service nor the protected file took the secret.
    QCoro::Task<bool> write(QString name, QString secret);
    QCoro::Task<void> remove(QString name);

    const QString &fallbackFolder() const { return _fallbackFolder; }

signals:
    void idle();

private:
    QCoro::Task<void> acquire();
    void release();

    QString filePath(const QString &name) const;
    std::optional<QString> readFile(const QString &name) const;
    bool writeFile(const QString &name, const QString &secret) const;
    void removeFile(const QString &name) const;

    QString _serviceName;
    QString _fallbackFolder;
    Mode _mode;
    bool _busy = false;
};

} // namespace kirt
