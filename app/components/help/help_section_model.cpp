/*
 * Turns the product's addresses and the current UI language into what the help section shows and
 * opens. The language is read from TextLookup at each call and not stored, so labels and addresses
 * change with it. State changes, and language changes passed on from TextLookup, are announced by
 * one shared signal that makes bound views read everything again. Outside addresses leave through
 * the opener given at construction, which lets a test record them.
 */
#include "help_section_model.h"

#include "app_translations.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "integrations/feedback_board_service.h"
#include "integrations/file_dialogs.h"
#include "support/clock.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace kirt {

QUrl helpDocsAddress(const QUrl &docsSite, bool isGerman)
{
    if (isGerman)
        return docsSite;
    QUrl english = docsSite;
    QString path = english.path();
    // The slash is added only where it is missing: an empty path becomes "/en", and both "/docs"
    // and "/docs/" become "/docs/en".
    if (!path.endsWith(u'/'))
        path += u'/';
    english.setPath(path + u"en"_s);
    return english;
}

QUrl supportMailAddress(const QString &supportEmail)
{
    QUrl mail;
    mail.setScheme(u"mailto"_s);
    mail.setPath(supportEmail);
    QUrlQuery query;
    query.addQueryItem(u"subject"_s, QString::fromUtf16(HelpSectionModel::supportSubject));
    mail.setQuery(query);
    return mail;
}

HelpSectionModel::HelpSectionModel(QObject *parent)
    : HelpSectionModel(ProductAddresses::fromBuild(), [](const QString &address) { return openWithDesktop(address); },
          parent)
{
}

HelpSectionModel::HelpSectionModel(ProductAddresses addresses, LinkOpener opener, QObject *parent)
    : QObject(parent)
    , _addresses(std::move(addresses))
    , _open(std::move(opener))
{
    // A language change alters the label, the address and the page key without any call to this
    // model, so it has to be passed on.
    connect(TextLookup::instance(), &TextLookup::changed, this, &HelpSectionModel::changed);
}

bool HelpSectionModel::german() const
{
    return TextLookup::instance()->isGerman();
}

QString HelpSectionModel::copyLabel() const
{
    return AppTranslations::t(_copied ? u"help_support_copied"_s : u"help_support_copy_email"_s, german());
}

QString HelpSectionModel::copyIcon() const
{
    return _copied ? u"\ue06c"_s /* check */ : u"\ue09e"_s /* copy */;
}

QUrl HelpSectionModel::docsAddress() const
{
    return helpDocsAddress(_addresses.docsSite, german());
}

QString HelpSectionModel::docsKey() const
{
    // For example "0|en" becomes "1|en" after a reload and "1|de" after a switch to German.
    return QString::number(_reloadKey) + u'|' + (german() ? u"de"_s : u"en"_s);
}

void HelpSectionModel::showDocs()
{
    if (_view == u"docs"_s)
        return;
    _view = u"docs"_s;
    emit changed();
}

void HelpSectionModel::showHub()
{
    if (_view == u"hub"_s)
        return;
    _view = u"hub"_s;
    emit changed();
}

void HelpSectionModel::reload()
{
    ++_reloadKey;
    emit changed();
}

void HelpSectionModel::copySupportEmail()
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(_addresses.supportEmail);
    const quint64 copy = ++_copies;
    _copied = true;
    emit changed();
    // Each timer remembers its own copy number. With copies at 0 and 1500 ms, the first timer
    // fires at 2000, finds 1 against 2 and does nothing; the second clears the flag at 3500.
    Clock::current().singleShot(std::chrono::milliseconds(copiedMs), this, [this, copy] {
        if (copy != _copies || !_copied)
            return;
        _copied = false;
        emit changed();
    });
}

void HelpSectionModel::sendSupportMail()
{
    // Full encoding keeps the spaces of the subject as "%20", so the link stays one unbroken
    // address.
    if (_open(supportMailAddress(_addresses.supportEmail).toString(QUrl::FullyEncoded)))
        return;
    // Some mail programs refuse a prepared subject; the bare address still starts a mail.
    _open(u"mailto:"_s + _addresses.supportEmail);
}

void HelpSectionModel::openSupportSite()
{
    _open(_addresses.supportSite.toString());
}

void HelpSectionModel::openDocsInBrowser()
{
    _open(docsAddress().toString());
}

void HelpSectionModel::firstFrameShown()
{
    AppState *state = AppState::of();
    // Without an application state the board is prepared for the light theme.
    UserJotService::instance().warmUp(state && state->isDarkMode());
}

} // namespace kirt
