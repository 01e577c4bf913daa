#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

// The avatar button of the signed-in user and its menu: who is signed in, the way to the
// account (for a guest, to creating one), signing out and the app's version.
class UserMenuModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool guest READ guest WRITE setGuest NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString secondLine READ secondLine NOTIFY changed)
    Q_PROPERTY(bool showSecondLine READ showSecondLine NOTIFY changed)
    Q_PROPERTY(QString initial READ initial NOTIFY changed)
    Q_PROPERTY(QColor initialColor READ initialColor NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    // Announced only when it differs, so an open menu keeps its rows.
    Q_PROPERTY(QVariantList entries READ entries NOTIFY entriesChanged)
    Q_PROPERTY(double shadowOpacity READ shadowOpacity NOTIFY changed)

public:
    // Shown as the second line when no address is known.
    static inline const QString placeholderEmail = QStringLiteral("name@example.com");

    explicit UserMenuModel(QObject *parent = nullptr);

    // Read from the session; tests and previews may set it.
    bool guest() const { return _guest; }
    void setGuest(bool guest);

    QString displayName() const;
    QString secondLine() const;
    bool showSecondLine() const;
    QString initial() const;
    QColor initialColor() const;
    QString avatarUrl() const;
    const QVariantList &entries() const { return _entries; }
    double shadowOpacity() const;

    // A menu value: "account", "create_account" or "logout".
    Q_INVOKABLE void choose(const QString &value);
    // The guest's answer to the sign-out question; only yes signs out.
    Q_INVOKABLE void answerSignOut(bool leave);
    // The menu is opening: the guest flag is read again.
    Q_INVOKABLE void readSession();

signals:
    void changed();
    void entriesChanged();
    void openSettings(const QString &key);
    void createAccountRequested();
    void signOutConfirmationRequested();
    void signedOut();

private:
    QVariantList buildEntries() const;
    void refresh();

    QVariantList _entries;
    QCoro::Task<void> signOut();

    bool _guest = false;
};

} // namespace kirt
