#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace kirt {

class AppState;

// The address of a legal page of the product's web site ("site", "terms", "privacy",
// "imprint") in German or English; any other slug gives the German site root.
QUrl legalUrl(const QString &slug, bool isGerman);

// The footer of the sign-in card: the short description of the product with the web site's
// name, and the links to its legal pages in the card's language.
class AuthLegalFooterModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isDark READ isDark WRITE setDark NOTIFY changed)
    Q_PROPERTY(bool isGerman READ isGerman NOTIFY changed)
    Q_PROPERTY(QColor introColor READ introColor NOTIFY changed)
    Q_PROPERTY(QString siteName READ siteName CONSTANT)
public:
    // On the process's state.
    explicit AuthLegalFooterModel(QObject *parent = nullptr);
    explicit AuthLegalFooterModel(AppState *state, QObject *parent = nullptr);

    bool isDark() const { return _dark; }
    void setDark(bool dark);
    bool isGerman() const;
    QColor introColor() const;
    // The web site's host, as the description names it.
    QString siteName() const;

    Q_INVOKABLE QUrl url(const QString &slug) const;
    // Opens the page in the system browser; false when it could not be opened.
    Q_INVOKABLE bool open(const QString &slug) const;

signals:
    void changed();

private:
    QPointer<AppState> _state;
    bool _dark = false;
};

} // namespace kirt
