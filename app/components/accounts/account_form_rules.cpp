/*
 * Turns what is typed into the account forms, and the kind of a status, into values the forms
 * show. The functions keep no state between calls: those for ports, hosts and addresses work from
 * their arguments alone, while the status look also reads the app state and the theme.
 * accountMessageText merges in serviceAddressParams, so a caller passes just the key, the detail
 * and the language.
 */
#include "account_form_rules.h"

#include "globals/app_state.h"
#include "globals/theme_tokens.h"

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

constexpr qint64 defaultMailPort = 993;

const QString checkGlyph = QString(QChar(0xe226)); // circle-check
const QString alertGlyph = QString(QChar(0xe077)); // circle-alert

} // namespace

qint64 typedMailPort(const QString &portText)
{
    bool ok = false;
    const qint64 port = portText.trimmed().toLongLong(&ok);
    // " 143 " gives 143, while "" and "abc" do not parse and give 993.
    return ok ? port : defaultMailPort;
}

bool showsPort143Note(const QString &portText)
{
    return portText.trimmed() == u"143";
}

QString mailServiceHint(const QString &accountType, const QString &host)
{
    // "IMAP.Gmail.com" must match too; the account type is compared exactly as it stands.
    const QString lower = host.toLower();
    if (accountType == u"google" || lower.contains(u"gmail") || lower.contains(u"googlemail"))
        return u"google"_s;
    if (accountType == u"icloud" || lower.contains(u"icloud") || lower.contains(u"mail.me.com"))
        return u"icloud"_s;
    if (accountType == u"m365" || lower.contains(u"office365"))
        return u"m365"_s;
    return {};
}

bool showsIcloudCalendarHint(const QString &accountType, const QString &serverUrl)
{
    return accountType == u"icloud" || serverUrl.contains(u"icloud.com");
}

const TextParams &serviceAddressParams()
{
    // Built on the first call and then shared, which is why a reference can be returned.
    static const TextParams params {
        {u"apple_account_site"_s, u"account.apple.com"_s},
        {u"google_app_password_site"_s, u"myaccount.google.com/apppasswords"_s},
        {u"google_imap_host"_s, u"imap.gmail.com"_s},
        {u"icloud_imap_host"_s, u"imap.mail.me.com"_s},
        {u"icloud_caldav_server"_s, u"https://caldav.icloud.com"_s},
        {u"m365_imap_host"_s, u"outlook.office365.com"_s},
    };
    return params;
}

QString accountMessageText(const QString &key, const std::optional<QString> &detail, bool isGerman)
{
    TextParams params {{u"detail"_s, detail.value_or(QString())}};
    params += serviceAddressParams();
    return AppTranslations::t(key, isGerman, params);
}

AccountStatusLook accountStatusLook(const QString &kind)
{
    // Null while there is no app state; the colours then come straight from the theme tokens.
    AppState *state = AppState::of();
    if (kind == u"success")
        return {state ? state->successColor() : ThemeTokens::instance()->success(), checkGlyph, false};
    if (kind == u"error")
        return {state ? state->dangerColor() : ThemeTokens::instance()->danger(), alertGlyph, false};
    return {ThemeTokens::instance()->primaryAccent(), alertGlyph, kind == u"progress"};
}

double accountWindowMaxHeight(double windowHeight, double fallback)
{
    // A window 900 high gives 868; one of exactly 300 already takes the fallback.
    return windowHeight > 300 ? windowHeight - 32 : fallback;
}

} // namespace kirt
