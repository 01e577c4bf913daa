/*
 * Builds the addresses of the product's legal pages and serves them to the sign-in card's footer.
 * The application state supplies the language, and its change signal is passed on as the model's
 * own, so bindings re-read after a switch. Both url() and open() work the address out afresh on
 * each call. Without a state the footer is English.
 */
#include "auth_legal_footer.h"

#include "globals/app_state.h"
#include "integrations/file_dialogs.h"
#include "integrations/product_addresses.h"

using namespace Qt::StringLiterals;

namespace kirt {

QUrl legalUrl(const QString &slug, bool isGerman)
{
    QString path = u"/"_s;
    if (slug == u"site")
        path = isGerman ? u"/"_s : u"/en/"_s;
    else if (slug == u"terms")
        path = isGerman ? u"/agb.html"_s : u"/en/terms.html"_s;
    else if (slug == u"privacy")
        path = isGerman ? u"/datenschutz.html"_s : u"/en/privacy.html"_s;
    else if (slug == u"imprint")
        path = isGerman ? u"/impressum.html"_s : u"/en/imprint.html"_s;
    // Scheme and host stay those of the website address, while its path is replaced and its query
    // and fragment are dropped: "terms" in English ends in /en/terms.html.
    QUrl address = ProductAddresses::fromBuild().website;
    address.setPath(path);
    address.setQuery(QString());
    address.setFragment(QString());
    return address;
}

AuthLegalFooterModel::AuthLegalFooterModel(QObject *parent)
    : AuthLegalFooterModel(AppState::of(), parent)
{
}

AuthLegalFooterModel::AuthLegalFooterModel(AppState *state, QObject *parent)
    : QObject(parent)
    , _state(state)
{
    if (_state)
        connect(_state, &AppState::changed, this, &AuthLegalFooterModel::changed);
}

void AuthLegalFooterModel::setDark(bool dark)
{
    if (_dark == dark)
        return;
    _dark = dark;
    emit changed();
}

bool AuthLegalFooterModel::isGerman() const { return _state && _state->isGerman(); }

QColor AuthLegalFooterModel::introColor() const
{
    return _dark ? QColor(u"#93A0A1"_s) : QColor(u"#5E696B"_s);
}

QString AuthLegalFooterModel::siteName() const { return ProductAddresses::fromBuild().website.host(); }

QUrl AuthLegalFooterModel::url(const QString &slug) const { return legalUrl(slug, isGerman()); }

bool AuthLegalFooterModel::open(const QString &slug) const { return openWithDesktop(url(slug).toString()); }

} // namespace kirt
