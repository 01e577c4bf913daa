/*
 * Reads a phone link row and formats its number for display. A plus is put in front in each case,
 * so the phone is expected without one.
 */
#include "models/inbound_phone_link.h"

#include "models/row_codec.h"
#include "support/iso_date.h"

namespace kirt {

namespace {

// A missing time reaches the parser as an empty text.
std::optional<QDateTime> timeAsWritten(const QJsonObject &row, const QString &key)
{
    return parseIsoDateTime(row::text(row, key).value_or(QString()));
}

} // namespace

InboundPhoneLink InboundPhoneLink::fromJson(const QJsonObject &row)
{
    InboundPhoneLink link;
    link.phone = row::text(row, QStringLiteral("phone")).value_or(QString());
    link.verifiedAt = timeAsWritten(row, QStringLiteral("verified_at"));
    link.otpExpiresAt = timeAsWritten(row, QStringLiteral("otp_expires_at"));
    link.workspaceId = row::text(row, QStringLiteral("workspace_id"));
    return link;
}

QString InboundPhoneLink::displayPhone() const
{
    for (const QStringView code : {u"49", u"43", u"41"}) {
        // "4915112345678" becomes "+49 151 12345678". Requiring seven characters leaves at least
        // two for the last group; shorter numbers stay ungrouped.
        if (phone.startsWith(code) && phone.size() > 6)
            return u'+' + code.toString() + u' ' + phone.mid(2, 3) + u' ' + phone.mid(5);
    }
    return u'+' + phone;
}

} // namespace kirt
