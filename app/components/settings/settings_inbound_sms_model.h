#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQuickItem;

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class AppState;
class ClockTimer;

// The seconds shown until a new code may be asked for: the whole seconds left, rounded up, so
// 60 right after a send; 0 without a wait or once it is over.
int inboundCooldownSeconds(const std::optional<QDateTime> &until, const QDateTime &now);
// The status line's text key for a backend status other than "ok".
QString inboundStatusKey(const QString &status);

// The text-message page: the mobile number, the code sent to it with the wait before another,
// the confirmation, then the linked number with the service's number, the target workspace and
// the unlinking. The number, the code, the status line and the wait are the page's own; whether
// a code is pending after a restart is known from the link's code expiry.
class SettingsInboundSmsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY phoneChanged)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool linked READ linked NOTIFY changed)
    Q_PROPERTY(bool codePending READ codePending NOTIFY changed)
    Q_PROPERTY(QString linkedText READ linkedText NOTIFY changed)
    Q_PROPERTY(QString serviceNumber READ serviceNumber CONSTANT)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool messageIsError READ messageIsError NOTIFY changed)
    Q_PROPERTY(int cooldownSeconds READ cooldownSeconds NOTIFY changed)
    Q_PROPERTY(QString sendLabel READ sendLabel NOTIFY changed)
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)
    // "" for the personal workspace.
    Q_PROPERTY(QString workspaceId READ workspaceId NOTIFY changed)

public:
    static constexpr int cooldownLengthSeconds = 60;

    explicit SettingsInboundSmsModel(QObject *parent = nullptr);
    // Stops the wait's ticker.
    ~SettingsInboundSmsModel() override;

    const QString &phone() const { return _phone; }
    void setPhone(const QString &phone);
    const QString &code() const { return _code; }
    void setCode(const QString &code);
    bool busy() const;
    bool linked() const;
    bool codePending() const;
    QString linkedText() const;
    static QString serviceNumber();
    // In the language shown now.
    QString message() const;
    bool messageIsError() const { return _messageIsError; }
    int cooldownSeconds() const;
    QString sendLabel() const;
    bool canSend() const;
    bool canConfirm() const;
    QString workspaceId() const;
    bool codeSent() const { return _codeSent; }
    // The wait's ticker runs.
    bool ticking() const;

    // The page is on screen: after its first frame it loads the capture channels, outside a
    // guest session, whether the state has them already or not.
    Q_INVOKABLE void viewShown(QQuickItem *view);
    // Asks for a code for the number as typed; the backend checks it.
    Q_INVOKABLE void sendCode();
    // Checks the code as typed, whatever its length.
    Q_INVOKABLE void confirm();
    // No question first.
    Q_INVOKABLE void unlink();
    Q_INVOKABLE void copyNumber();
    // "" chooses the personal workspace.
    Q_INVOKABLE void setWorkspace(const QString &id);

signals:
    void changed();
    void phoneChanged();
    void codeChanged();

private:
    void load();
    void show(const QString &key, bool isError, const QString &phone = {});
    void startCooldown();
    void tick();
    void stopTicker();
    QCoro::Task<void> sendCodeNow();
    QCoro::Task<void> confirmNow();
    QCoro::Task<void> unlinkNow();

    QPointer<AppState> _state;
    QString _phone;
    QString _code;
    bool _codeSent = false;
    // The status line as its text key and the number it names; kept as a key so that it follows
    // a change of language.
    QString _messageKey;
    QString _messagePhone;
    bool _messageIsError = false;
    std::optional<QDateTime> _cooldownUntil;
    QPointer<ClockTimer> _cooldownTimer;
    bool _shown = false;
};

} // namespace kirt
