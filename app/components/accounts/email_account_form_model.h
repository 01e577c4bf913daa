#pragma once

#include "globals/mail_controller.h"
#include "models/email_account.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class AppState;

// Everything EmailAccountForm shows and does: the fields with their rules, the connection test
// through the mail service, and the save through the opener's save action. The password is
// never held here: the view hands the field's text to each test and save, and it lives only as
// long as that call.
class EmailAccountFormModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The stored account to edit; empty for a new mailbox.
    Q_PROPERTY(QString accountId READ accountId WRITE setAccountId NOTIFY accountChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY accountChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY fieldsChanged)
    Q_PROPERTY(QString emailAddress READ emailAddress WRITE setEmailAddress NOTIFY fieldsChanged)
    Q_PROPERTY(QString host READ host WRITE setHost NOTIFY fieldsChanged)
    Q_PROPERTY(QString portText READ portText WRITE setPortText NOTIFY fieldsChanged)
    // Written by the view only for the user's own typing.
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY fieldsChanged)
    Q_PROPERTY(QString color READ color NOTIFY fieldsChanged)
    // The badge colours a mailbox can take.
    Q_PROPERTY(QStringList palette READ palette CONSTANT)
    Q_PROPERTY(QColor accountColor READ accountColor NOTIFY fieldsChanged)
    Q_PROPERTY(bool useSsl READ useSsl NOTIFY fieldsChanged)
    Q_PROPERTY(QString accountType READ accountType NOTIFY fieldsChanged)
    Q_PROPERTY(bool port143Note READ port143Note NOTIFY fieldsChanged)
    // "google", "icloud", "m365" or empty, with the box's texts and colours.
    Q_PROPERTY(QString hintKind READ hintKind NOTIFY fieldsChanged)
    Q_PROPERTY(bool hintShown READ hintShown NOTIFY fieldsChanged)
    Q_PROPERTY(QString hintTitle READ hintTitle NOTIFY changed)
    Q_PROPERTY(QString hintBody READ hintBody NOTIFY changed)
    Q_PROPERTY(QColor hintColor READ hintColor NOTIFY changed)
    Q_PROPERTY(QColor hintFill READ hintFill NOTIFY changed)
    Q_PROPERTY(QColor hintBorder READ hintBorder NOTIFY changed)
    Q_PROPERTY(bool obscurePassword READ obscurePassword NOTIFY changed)
    Q_PROPERTY(QString passwordToggleLabel READ passwordToggleLabel NOTIFY changed)
    Q_PROPERTY(bool testing READ testing NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QString saveStage READ saveStage NOTIFY changed)
    // The test's status line: shown once a test gave a message.
    Q_PROPERTY(bool testShown READ testShown NOTIFY changed)
    Q_PROPERTY(QString testKind READ testKind NOTIFY changed)
    Q_PROPERTY(QString testText READ testText NOTIFY changed)
    // The save's status line; an empty kind shows none.
    Q_PROPERTY(QString saveStatusKind READ saveStatusKind NOTIFY changed)
    Q_PROPERTY(bool saveStatusShown READ saveStatusShown NOTIFY changed)
    Q_PROPERTY(QString saveStatusText READ saveStatusText NOTIFY changed)
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY changed)
    Q_PROPERTY(bool saveEnabled READ saveEnabled NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString passwordLabel READ passwordLabel NOTIFY changed)
    Q_PROPERTY(double windowHeight READ windowHeight WRITE setWindowHeight NOTIFY windowChanged)
    Q_PROPERTY(double cardMaxHeight READ cardMaxHeight NOTIFY windowChanged)

public:
    // Adds or updates the account (an empty password on an update keeps the stored one) and
    // runs its first sync, calling the third argument when the sync starts.
    using SaveAction = std::function<QCoro::Task<EmailAccountSaveResult>(EmailAccount, QString, std::function<void()>)>;

    static constexpr int syncedCloseDelayMs = 1400;

    explicit EmailAccountFormModel(QObject *parent = nullptr);
    ~EmailAccountFormModel() override;

    // The settings page's save: add through the state, or update the account the record names.
    static SaveAction stateSaveAction(AppState *state);
    void setSaveAction(SaveAction action) { _saveAction = std::move(action); }
    // Fills the form from a stored account; the password field stays empty.
    void setAccount(const EmailAccount &account);

    QString accountId() const;
    void setAccountId(const QString &id);
    bool editing() const { return _account.has_value(); }
    QString name() const { return _name; }
    void setName(const QString &name);
    QString emailAddress() const { return _emailAddress; }
    void setEmailAddress(const QString &address);
    QString host() const { return _host; }
    void setHost(const QString &host);
    QString portText() const { return _portText; }
    void setPortText(const QString &text);
    QString username() const { return _username; }
    void setUsername(const QString &username);
    QString color() const { return _color; }
    static QStringList palette();
    QColor accountColor() const;
    bool useSsl() const { return _useSsl; }
    QString accountType() const { return _accountType; }
    bool port143Note() const;
    QString hintKind() const;
    bool hintShown() const { return !hintKind().isEmpty(); }
    QString hintTitle() const;
    QString hintBody() const;
    QColor hintColor() const;
    QColor hintFill() const;
    QColor hintBorder() const;
    bool obscurePassword() const { return _obscurePassword; }
    QString passwordToggleLabel() const;
    bool testing() const { return _testing; }
    bool saving() const { return _saving; }
    QString saveStage() const { return _saveStage; }
    bool testShown() const { return _testMessage.has_value(); }
    QString testKind() const;
    QString testText() const;
    QString saveStatusKind() const;
    bool saveStatusShown() const { return !saveStatusKind().isEmpty(); }
    QString saveStatusText() const;
    QString saveLabel() const;
    bool saveEnabled() const;
    QString title() const;
    QString passwordLabel() const;
    double windowHeight() const { return _windowHeight; }
    void setWindowHeight(double height);
    double cardMaxHeight() const;

    const std::optional<QString> &testMessage() const { return _testMessage; }
    const std::optional<QString> &testDetail() const { return _testDetail; }
    bool testSuccess() const { return _testSuccess; }
    const std::optional<EmailAccountSaveResult> &saveResult() const { return _saveResult; }
    const std::optional<QString> &savedAccountId() const { return _savedAccountId; }

    Q_INVOKABLE void chooseColor(const QString &hex);
    Q_INVOKABLE void toggleObscurePassword();
    // The password is the field's text; it is used for this call only.
    Q_INVOKABLE void testConnection(const QString &password);
    Q_INVOKABLE void save(const QString &password);

    QCoro::Task<void> runTest(QString password);
    QCoro::Task<void> runSave(QString password);

signals:
    void accountChanged();
    void fieldsChanged();
    void changed();
    void windowChanged();
    // The window is to close.
    void closeRequested();

private:
    void setTestOutcome(bool success, std::optional<QString> message, std::optional<QString> detail);

    QPointer<AppState> _state;
    SaveAction _saveAction;
    std::optional<EmailAccount> _account;
    QString _name;
    QString _emailAddress;
    QString _host;
    QString _portText = QStringLiteral("993");
    QString _username;
    QString _accountType = QStringLiteral("imap");
    bool _useSsl = true;
    QString _color = QStringLiteral("#38BDF8");
    bool _obscurePassword = true;
    bool _testing = false;
    bool _saving = false;
    QString _saveStage;
    std::optional<EmailAccountSaveResult> _saveResult;
    std::optional<QString> _savedAccountId;
    std::optional<QString> _testMessage;
    std::optional<QString> _testDetail;
    bool _testSuccess = false;
    bool _usernameEdited = false;
    double _windowHeight = 0;
};

} // namespace kirt
