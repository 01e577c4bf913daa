#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class AdminDashboardModel;

// The work behind a confirmation: made by the dashboard, handed to the dialog that asks.
class AdminDialogAction : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit AdminDialogAction(QObject *parent = nullptr);
    ~AdminDialogAction() override;

    std::function<QCoro::Task<void>()> run;
};

// What the user dialogs of the console have in common: one request at a time, busy while it
// runs, its failure shown in the frame, closing with true once it succeeded. A dialog closed
// while its request runs has answered false already; when that request then succeeds, the
// dashboard loads again, so the finished change still shows.
class AdminDialogModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS

    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(AdminDashboardModel *dashboard READ dashboard WRITE setDashboard NOTIFY changed)

public:
    explicit AdminDialogModel(QObject *parent = nullptr);
    ~AdminDialogModel() override;

    bool busy() const { return _busy; }
    QString error() const { return _error; }
    AdminDashboardModel *dashboard() const { return _dashboard; }
    void setDashboard(AdminDashboardModel *dashboard);

    // Cancel and the frame's close: the answer is false, at once, also while busy.
    Q_INVOKABLE void cancel();
    // The dialog is gone, however it closed; what its request brings is no longer shown.
    Q_INVOKABLE void markClosed();
    // The confirm button and Enter.
    Q_INVOKABLE virtual void submit() { }

signals:
    void changed();
    void finished(bool result);

protected:
    void setError(const QString &error);
    void runRequest(std::function<QCoro::Task<void>()> request);

private:
    QCoro::Task<void> _run(std::function<QCoro::Task<void>()> request);

    QPointer<AdminDashboardModel> _dashboard;
    bool _busy = false;
    bool _shown = true;
    QString _error;
};

// Creates an account from an address and a password of at least 8 characters.
class AdminCreateUserModel : public AdminDialogModel {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(bool obscurePassword READ obscurePassword NOTIFY changed)

public:
    explicit AdminCreateUserModel(QObject *parent = nullptr);

    QString email() const { return _email; }
    void setEmail(const QString &email);
    QString password() const { return _password; }
    void setPassword(const QString &password);
    bool obscurePassword() const { return _obscurePassword; }

    Q_INVOKABLE void toggleObscurePassword();
    void submit() override;

    // The request; the admin service's unless a test gives its own.
    std::function<QCoro::Task<void>(QString email, QString password)> create;

private:
    QString _email;
    QString _password;
    bool _obscurePassword = true;
};

// Deletes an account or a demo user after the one question.
class AdminDeleteUserModel : public AdminDialogModel {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString userId READ userId WRITE setUserId NOTIFY changed)
    // The question, naming the address or, for a guest, its short name.
    Q_PROPERTY(QString target READ target WRITE setTarget NOTIFY changed)

public:
    explicit AdminDeleteUserModel(QObject *parent = nullptr);

    QString userId() const { return _userId; }
    void setUserId(const QString &userId);
    QString target() const { return _target; }
    void setTarget(const QString &target);

    void submit() override;

    std::function<QCoro::Task<void>(QString userId)> remove;

private:
    QString _userId;
    QString _target;
};

// A yes-or-no question whose yes runs the given action.
class AdminConfirmModel : public AdminDialogModel {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(AdminDialogAction *action READ action WRITE setAction NOTIFY changed)

public:
    explicit AdminConfirmModel(QObject *parent = nullptr);

    AdminDialogAction *action() const { return _action; }
    void setAction(AdminDialogAction *action);

    void submit() override;

private:
    QPointer<AdminDialogAction> _action;
};

} // namespace kirt
