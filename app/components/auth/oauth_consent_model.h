#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class AppRouter;
class AppState;

// Whether the consent screen may hand a redirect address to the system: never one whose scheme
// runs or shows content of its own (javascript, data, file, blob), nor an empty one.
bool mayOpenConsentRedirect(const QString &address);

// The screen of "/oauth-consent": an outside assistant asks for access to the account. It
// loads the request, shows who asks, where the access goes and how far that address can be
// trusted, and sends the user's answer; the browser (or the assistant's own program) then gets
// the address the backend answers. A guest can only go back to the board.
class OAuthConsentModel : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("globals/app_router.h")
    QML_ELEMENT
    Q_PROPERTY(kirt::AppRouter *router READ router WRITE setRouter NOTIFY changed)
    Q_PROPERTY(bool guest READ guest NOTIFY changed)
    Q_PROPERTY(bool waiting READ waiting NOTIFY changed)
    Q_PROPERTY(bool requestShown READ requestShown NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString errorKey READ errorKey NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString accountLine READ accountLine NOTIFY changed)
    Q_PROPERTY(QString destinationLabel READ destinationLabel NOTIFY changed)
    // "known", "local" or "unknown".
    Q_PROPERTY(QString destinationTrust READ destinationTrust NOTIFY changed)
    Q_PROPERTY(bool canWrite READ canWrite WRITE setCanWrite NOTIFY changed)
public:
    using UrlOpener = std::function<bool(const QUrl &)>;

    // On the process's state and router, handing addresses to the desktop.
    explicit OAuthConsentModel(QObject *parent = nullptr);
    OAuthConsentModel(AppState *state, AppRouter *router, UrlOpener openUrl, QObject *parent = nullptr);
    ~OAuthConsentModel() override;

    AppRouter *router() const;
    void setRouter(AppRouter *router);

    QString authorizationId() const;
    bool guest() const;
    bool waiting() const;
    bool requestShown() const;
    bool busy() const;
    bool leaving() const { return _leaving; }
    QString errorKey() const;
    // The error key's text in the language of the views, "" without one.
    QString errorText() const;
    // In the language of the views.
    QString title() const;
    // "" when the account has no address.
    QString accountLine() const;
    QString destinationLabel() const;
    QString destinationTrust() const;
    bool canWrite() const { return _canWrite; }
    void setCanWrite(bool canWrite);

    // Loads the request once, after the first frame; a guest loads nothing.
    Q_INVOKABLE void start();
    Q_INVOKABLE void allow();
    Q_INVOKABLE void deny();
    Q_INVOKABLE void toBoard();

signals:
    void changed();

private:
    QCoro::Task<void> open();
    QCoro::Task<void> approve(bool canWrite);
    QCoro::Task<void> refuse();
    void leave(const QString &address);
    void goHome();
    // A new request while the screen is open (a later link of an assistant): asked afresh.
    void followLocation();

    QPointer<AppState> _state;
    mutable QPointer<AppRouter> _router;
    UrlOpener _openUrl;
    bool _canWrite = false;
    bool _leaving = false;
    bool _started = false;
    QString _openedId;
};

} // namespace kirt
