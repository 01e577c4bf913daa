#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <functional>
#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class AppState;

// The password card's check of what was typed, before anything is sent: the fields trimmed, an
// empty one, one shorter than six characters, then a confirmation that differs. None when the
// trimmed new password may go.
std::optional<QString> passwordChangeRefusal(const QString &newPassword, const QString &confirmation);
// The address a profile save passes on: the trimmed field only when it differs from the
// account's address and the account has a password (without one the address is its only way in
// besides Google); none otherwise, so that the name is saved alone.
std::optional<QString> profileEmailToSend(const QString &typed, const QString &current, bool hasPassword);
// The profile picture's stand-in: the first character of the name, else of the address, else
// "U", in upper case.
QString avatarInitial(const QString &name, const QString &email);
// The lines of the sign-in method row for the account's sign-in methods: the Google line only
// for an account that signs in with Google, and under it the no-password line while it has none.
struct SignInMethodLines {
    bool google = false;
    bool noPassword = false;

    bool operator==(const SignInMethodLines &) const = default;
};
SignInMethodLines signInMethodLines(const QStringList &providers, bool hasPassword);
// The text of a failed account deletion: the failure's own text without "Exception: ".
QString accountDeletionErrorText(const std::exception_ptr &error, bool isGerman);

// The account page of the settings screen: the picture, the name and address with saving and
// signing out, the password with its reset mail, and the question before the account is
// deleted. It keeps the four fields, a busy flag per operation and a result line per card;
// everything about the account itself is read from the state.
class SettingsAccountModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The fields, filled once from the account when the page opens.
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY fieldsChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY fieldsChanged)
    Q_PROPERTY(QString newPassword READ newPassword WRITE setNewPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString confirmPassword READ confirmPassword WRITE setConfirmPassword NOTIFY fieldsChanged)
    Q_PROPERTY(bool showNewPassword READ showNewPassword WRITE setShowNewPassword NOTIFY changed)
    Q_PROPERTY(bool showConfirmPassword READ showConfirmPassword WRITE setShowConfirmPassword NOTIFY changed)

    // The account as the state has it.
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString emailLabel READ emailLabel NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(bool hasAvatar READ hasAvatar NOTIFY changed)
    Q_PROPERTY(QString initial READ initial NOTIFY changed)
    Q_PROPERTY(bool hasPassword READ hasPassword NOTIFY changed)
    Q_PROPERTY(QString passwordHint READ passwordHint NOTIFY changed)

    // Busy flags and the buttons' labels that follow them.
    Q_PROPERTY(bool savingAccount READ savingAccount NOTIFY changed)
    Q_PROPERTY(bool updatingPassword READ updatingPassword NOTIFY changed)
    Q_PROPERTY(bool sendingReset READ sendingReset NOTIFY changed)
    Q_PROPERTY(bool uploadingAvatar READ uploadingAvatar NOTIFY changed)
    Q_PROPERTY(QString uploadLabel READ uploadLabel NOTIFY changed)
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY changed)
    Q_PROPERTY(QString passwordLabel READ passwordLabel NOTIFY changed)
    Q_PROPERTY(QString resetLabel READ resetLabel NOTIFY changed)

    // The result lines: hidden while empty, drawn in the success or danger colour.
    Q_PROPERTY(QString accountMessage READ accountMessage NOTIFY changed)
    Q_PROPERTY(bool accountMessageIsError READ accountMessageIsError NOTIFY changed)
    Q_PROPERTY(QColor accountMessageColor READ accountMessageColor NOTIFY changed)
    Q_PROPERTY(QString passwordMessage READ passwordMessage NOTIFY changed)
    Q_PROPERTY(bool passwordMessageIsError READ passwordMessageIsError NOTIFY changed)
    Q_PROPERTY(QColor passwordMessageColor READ passwordMessageColor NOTIFY changed)

    // The delete question.
    Q_PROPERTY(bool deleteDialogOpen READ deleteDialogOpen NOTIFY changed)
    Q_PROPERTY(bool deleting READ deleting NOTIFY changed)
    Q_PROPERTY(QString deleteError READ deleteError NOTIFY changed)

public:
    // A text in the language it is asked for.
    using TextMaker = std::function<QString(bool isGerman)>;
    // The shortest password the page takes.
    static constexpr int minPasswordLength = 6;

    explicit SettingsAccountModel(QObject *parent = nullptr);
    explicit SettingsAccountModel(AppState *state, QObject *parent = nullptr);
    ~SettingsAccountModel() override;

    QString name() const { return _name; }
    void setName(const QString &text);
    QString email() const { return _email; }
    void setEmail(const QString &text);
    QString newPassword() const { return _newPassword; }
    void setNewPassword(const QString &text);
    QString confirmPassword() const { return _confirmPassword; }
    void setConfirmPassword(const QString &text);
    bool showNewPassword() const { return _showNewPassword; }
    void setShowNewPassword(bool shown);
    bool showConfirmPassword() const { return _showConfirmPassword; }
    void setShowConfirmPassword(bool shown);

    QString displayName() const;
    QString emailLabel() const;
    QString avatarUrl() const;
    bool hasAvatar() const { return !avatarUrl().isEmpty(); }
    QString initial() const;
    bool hasPassword() const;
    QString passwordHint() const;

    bool savingAccount() const { return _savingAccount; }
    bool updatingPassword() const { return _updatingPassword; }
    bool sendingReset() const { return _sendingReset; }
    bool uploadingAvatar() const { return _uploadingAvatar; }
    QString uploadLabel() const;
    QString saveLabel() const;
    QString passwordLabel() const;
    QString resetLabel() const;

    QString accountMessage() const;
    bool accountMessageIsError() const { return _accountMessageIsError; }
    QColor accountMessageColor() const;
    QString passwordMessage() const;
    bool passwordMessageIsError() const { return _passwordMessageIsError; }
    QColor passwordMessageColor() const;

    bool deleteDialogOpen() const { return _deleteDialogOpen; }
    bool deleting() const { return _deleting; }
    QString deleteError() const;

    // The picture: picked in the desktop's open dialog, checked, uploaded; or removed.
    Q_INVOKABLE void pickAndUploadAvatar();
    Q_INVOKABLE void removeAvatar();
    // The account details card.
    Q_INVOKABLE void saveAccountChanges();
    Q_INVOKABLE void signOut();
    // The password card.
    Q_INVOKABLE void updatePassword();
    Q_INVOKABLE void sendPasswordResetEmail();
    // The delete question: opened by the delete card; cancel answers no (not while deleting).
    Q_INVOKABLE void openDeleteDialog();
    Q_INVOKABLE void cancelDelete();
    Q_INVOKABLE void confirmDelete();

signals:
    void changed();
    void fieldsChanged();

private:
    bool german() const;
    void setAccountMessage(TextMaker text, bool isError);
    void setPasswordMessage(TextMaker text, bool isError);
    QCoro::Task<void> runPickAndUpload();
    QCoro::Task<void> runRemoveAvatar();
    QCoro::Task<void> runSave(QString name, std::optional<QString> email);
    QCoro::Task<void> runUpdatePassword(QString password);
    QCoro::Task<void> runSendReset(QString email);
    QCoro::Task<void> runSignOut();
    QCoro::Task<void> runDelete();

    QPointer<AppState> _state;
    QString _name;
    QString _email;
    QString _newPassword;
    QString _confirmPassword;
    bool _showNewPassword = false;
    bool _showConfirmPassword = false;
    bool _savingAccount = false;
    bool _updatingPassword = false;
    bool _sendingReset = false;
    bool _uploadingAvatar = false;
    // The open dialog is on screen: a second start waits for it to close.
    bool _picking = false;
    TextMaker _accountMessage;
    bool _accountMessageIsError = false;
    TextMaker _passwordMessage;
    bool _passwordMessageIsError = false;
    bool _deleteDialogOpen = false;
    bool _deleting = false;
    TextMaker _deleteError;
};

// The line under the account details' heading that tells how the account signs in: shown only
// for an account that signs in with Google, with a second line while it has no password.
class SettingsSignInMethodModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool noPasswordShown READ noPasswordShown NOTIFY changed)
public:
    explicit SettingsSignInMethodModel(QObject *parent = nullptr);
    explicit SettingsSignInMethodModel(AppState *state, QObject *parent = nullptr);

    bool shown() const;
    bool noPasswordShown() const;

signals:
    void changed();

private:
    QPointer<AppState> _state;
};

} // namespace kirt
