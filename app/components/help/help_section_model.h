#pragma once

#include "integrations/product_addresses.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace kirt {

// The documentation site's address for the UI language: its root in German, "/en" below it in
// English.
QUrl helpDocsAddress(const QUrl &docsSite, bool isGerman);
// The support mail: "mailto:" the support address with the subject "Support Request - Kirt".
QUrl supportMailAddress(const QString &supportEmail);

// The help section: a hub of cards (documentation, support, feedback) and the documentation
// shown inside the app. Every outside address opens through the one link opener, which takes
// only http, https and mailto addresses.
class HelpSectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString view READ view NOTIFY changed)
    Q_PROPERTY(bool copied READ copied NOTIFY changed)
    Q_PROPERTY(QString copyLabel READ copyLabel NOTIFY changed)
    Q_PROPERTY(QString copyIcon READ copyIcon NOTIFY changed)
    Q_PROPERTY(QUrl docsAddress READ docsAddress NOTIFY changed)
    // Names the documentation page: a new reload or another language makes a new page.
    Q_PROPERTY(QString docsKey READ docsKey NOTIFY changed)
    Q_PROPERTY(QString supportSite READ supportSite CONSTANT)
    Q_PROPERTY(QString supportEmail READ supportEmail CONSTANT)
public:
    // Opens an outside address; false when it was refused or could not be opened.
    using LinkOpener = std::function<bool(const QString &)>;

    static constexpr int copiedMs = 2000;
    static constexpr const char16_t *supportSubject = u"Support Request - Kirt";

    // This build's addresses and the desktop's link opener.
    explicit HelpSectionModel(QObject *parent = nullptr);
    HelpSectionModel(ProductAddresses addresses, LinkOpener opener, QObject *parent = nullptr);

    QString view() const { return _view; }
    bool copied() const { return _copied; }
    QString copyLabel() const;
    QString copyIcon() const;
    QUrl docsAddress() const;
    QString docsKey() const;
    QString supportSite() const { return _addresses.supportSite.toString(); }
    QString supportEmail() const { return _addresses.supportEmail; }

    Q_INVOKABLE void showDocs();
    Q_INVOKABLE void showHub();
    Q_INVOKABLE void reload();
    Q_INVOKABLE void copySupportEmail();
    Q_INVOKABLE void sendSupportMail();
    Q_INVOKABLE void openSupportSite();
    Q_INVOKABLE void openDocsInBrowser();
    // After the section's first frame: lets the feedback board prepare itself.
    Q_INVOKABLE void firstFrameShown();

signals:
    void changed();

private:
    bool german() const;

    ProductAddresses _addresses;
    LinkOpener _open;
    QString _view = QStringLiteral("hub");
    bool _copied = false;
    // Counts the copies, so that only the last one's timer takes the flag down.
    quint64 _copies = 0;
    int _reloadKey = 0;
};

} // namespace kirt
