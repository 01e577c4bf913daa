#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

#include <optional>

namespace kirt {

class AppState;
class MailState;
struct M365Connection;

// The mailboxes the page counts: every mail account, and the Microsoft 365 connection even
// without the mail scope.
int emailAccountCount(const MailState &mail, const std::optional<M365Connection> &m365);
// "Sync all" has something to sync: a mail account, or a Microsoft 365 connection that may read mail.
bool canSyncAllEmails(const MailState &mail, const std::optional<M365Connection> &m365);

// The "email" settings page: the integration card with "Sync all", the connected accounts
// with their rows, the Microsoft 365 mailbox row and the removal question. Everything it
// changes goes through the application state.
class SettingsEmailSectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    Q_PROPERTY(int accountCount READ accountCount NOTIFY changed)
    Q_PROPERTY(QString accountsTitle READ accountsTitle NOTIFY changed)
    Q_PROPERTY(bool canSyncAll READ canSyncAll NOTIFY changed)
    Q_PROPERTY(bool syncingAll READ syncingAll NOTIFY changed)
    Q_PROPERTY(QString syncAllLabel READ syncAllLabel NOTIFY changed)
    Q_PROPERTY(bool showM365Connect READ showM365Connect NOTIFY changed)
    Q_PROPERTY(bool showEmpty READ showEmpty NOTIFY changed)
    // One per mail account: the row's values and {id, hasId}.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool hasM365 READ hasM365 NOTIFY changed)
    Q_PROPERTY(bool m365HasMailScope READ m365HasMailScope NOTIFY changed)
    Q_PROPERTY(bool m365Fetching READ m365Fetching NOTIFY changed)
    Q_PROPERTY(QString m365Id READ m365Id NOTIFY changed)
    // The Microsoft 365 row's values, empty without a connection.
    Q_PROPERTY(QVariantMap m365Row READ m365Row NOTIFY changed)
    Q_PROPERTY(QColor primaryColor READ primaryColor NOTIFY changed)
    Q_PROPERTY(QColor onPrimaryColor READ onPrimaryColor NOTIFY changed)
    Q_PROPERTY(QColor m365Color READ m365Color CONSTANT)
    Q_PROPERTY(bool removalOpen READ removalOpen NOTIFY removalChanged)
    Q_PROPERTY(QString removalText READ removalText NOTIFY removalChanged)
public:
    explicit SettingsEmailSectionModel(QObject *parent = nullptr);

    QVariantMap texts() const { return _texts; }
    int accountCount() const { return _accountCount; }
    QString accountsTitle() const;
    bool canSyncAll() const { return _canSyncAll; }
    bool syncingAll() const { return _syncingAll; }
    QString syncAllLabel() const;
    bool showM365Connect() const { return !_hasM365; }
    bool showEmpty() const { return _accountCount == 0; }
    QVariantList rows() const { return _rows; }
    bool hasM365() const { return _hasM365; }
    bool m365HasMailScope() const { return _m365HasMailScope; }
    bool m365Fetching() const { return _m365Fetching; }
    QString m365Id() const { return _m365Id; }
    QVariantMap m365Row() const { return _m365Row; }
    QColor primaryColor() const;
    QColor onPrimaryColor() const;
    QColor m365Color() const;
    bool removalOpen() const { return _removal.has_value(); }
    QString removalText() const;

    // Every mailbox of the active workspace, with the notice of how many mails came in.
    Q_INVOKABLE void syncAll();
    // One account's sync; nothing while it runs already.
    Q_INVOKABLE void syncAccount(const QString &accountId);
    Q_INVOKABLE void fetchM365();
    // The Microsoft sign-in in the browser, for a new connection or a reconnect.
    Q_INVOKABLE void connectM365();
    // Asks whether to remove the account.
    Q_INVOKABLE void askRemoval(const QString &accountId);
    // The answer: yes removes an account that has an id; no, or closing the question, keeps it.
    Q_INVOKABLE void answerRemoval(bool remove);

signals:
    void changed();
    void removalChanged();

private:
    struct Removal {
        QString accountId;
        QString name;
    };

    void rebuild();

    QPointer<AppState> _state;
    QVariantMap _texts;
    int _accountCount = 0;
    bool _canSyncAll = false;
    bool _syncingAll = false;
    bool _hasM365 = false;
    bool _m365HasMailScope = false;
    bool _m365Fetching = false;
    QString _m365Id;
    QVariantMap _m365Row;
    QVariantList _rows;
    std::optional<Removal> _removal;
};

} // namespace kirt
