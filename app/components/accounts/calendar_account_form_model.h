#pragma once

#include "models/calendar_account.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class AppState;

// Everything CalendarAccountForm shows and does: the CalDAV fields, the connection test through
// the calendar service and the save through the opener's save action, after which the window
// closes. The password is never held here: the view hands the field's text to each test and
// save, and it lives only as long as that call.
class CalendarAccountFormModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The stored account to edit; empty for a new calendar.
    Q_PROPERTY(QString accountId READ accountId WRITE setAccountId NOTIFY accountChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY accountChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY fieldsChanged)
    Q_PROPERTY(QString serverUrl READ serverUrl WRITE setServerUrl NOTIFY fieldsChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY fieldsChanged)
    Q_PROPERTY(QString color READ color NOTIFY fieldsChanged)
    Q_PROPERTY(QColor accountColor READ accountColor NOTIFY fieldsChanged)
    Q_PROPERTY(QString accountType READ accountType NOTIFY fieldsChanged)
    Q_PROPERTY(bool icloudHint READ icloudHint NOTIFY fieldsChanged)
    Q_PROPERTY(QString icloudHintBody READ icloudHintBody NOTIFY changed)
    Q_PROPERTY(QColor hintFill READ hintFill NOTIFY changed)
    Q_PROPERTY(QColor hintBorder READ hintBorder NOTIFY changed)
    Q_PROPERTY(bool obscurePassword READ obscurePassword NOTIFY changed)
    Q_PROPERTY(QString passwordToggleLabel READ passwordToggleLabel NOTIFY changed)
    Q_PROPERTY(bool testing READ testing NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(bool testShown READ testShown NOTIFY changed)
    Q_PROPERTY(QString testKind READ testKind NOTIFY changed)
    Q_PROPERTY(QString testText READ testText NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString passwordLabel READ passwordLabel NOTIFY changed)
    Q_PROPERTY(double windowHeight READ windowHeight WRITE setWindowHeight NOTIFY windowChanged)
    Q_PROPERTY(double cardMaxHeight READ cardMaxHeight NOTIFY windowChanged)

public:
    // Takes name, server address, user, password, type and colour; completes when the account
    // operation (with its first sync) is done. It reports its own success or failure.
    using SaveAction = std::function<QCoro::Task<void>(QString, QString, QString, QString, QString, QString)>;

    explicit CalendarAccountFormModel(QObject *parent = nullptr);
    ~CalendarAccountFormModel() override;

    // The settings page's save: add through the state, or update the edited account (an empty
    // password keeps the stored one).
    static SaveAction stateSaveAction(AppState *state, std::optional<CalendarAccount> edited);
    void setSaveAction(SaveAction action);
    // Fills the form from a stored account; the password field stays empty.
    void setAccount(const CalendarAccount &account);

    QString accountId() const;
    void setAccountId(const QString &id);
    bool editing() const { return _account.has_value(); }
    QString name() const { return _name; }
    void setName(const QString &name);
    QString serverUrl() const { return _serverUrl; }
    void setServerUrl(const QString &url);
    QString username() const { return _username; }
    void setUsername(const QString &username);
    QString color() const { return _color; }
    QColor accountColor() const;
    QString accountType() const { return _accountType; }
    bool icloudHint() const;
    QString icloudHintBody() const;
    QColor hintFill() const;
    QColor hintBorder() const;
    bool obscurePassword() const { return _obscurePassword; }
    QString passwordToggleLabel() const;
    bool testing() const { return _testing; }
    bool saving() const { return _saving; }
    bool testShown() const { return _testMessage.has_value(); }
    QString testKind() const;
    QString testText() const;
    QString title() const;
    QString passwordLabel() const;
    double windowHeight() const { return _windowHeight; }
    void setWindowHeight(double height);
    double cardMaxHeight() const;

    const std::optional<QString> &testMessage() const { return _testMessage; }
    const std::optional<QString> &testDetail() const { return _testDetail; }
    bool testSuccess() const { return _testSuccess; }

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
    bool _ownSaveAction = true;
    std::optional<CalendarAccount> _account;
    QString _name;
    QString _serverUrl;
    QString _username;
    QString _accountType = QStringLiteral("caldav");
    QString _color = QStringLiteral("#0284C7");
    bool _obscurePassword = true;
    bool _testing = false;
    bool _saving = false;
    std::optional<QString> _testMessage;
    std::optional<QString> _testDetail;
    bool _testSuccess = false;
    double _windowHeight = 0;
};

} // namespace kirt
