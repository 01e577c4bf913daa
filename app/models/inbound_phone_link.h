#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace kirt {

// The phone number linked for capturing tasks by SMS.
struct InboundPhoneLink {
    // Digits with the country code and no leading "+", as the backend stores them.
    QString phone;
    // None while the number is unconfirmed.
    std::optional<QDateTime> verifiedAt;
    std::optional<QDateTime> otpExpiresAt;
    std::optional<QString> workspaceId;

    // Reads a row of "inbound_phone_links"; times stay in the zone they were written in, and
    // one that cannot be read is none. Throws RowTypeError when a field holds something other
    // than text.
    static InboundPhoneLink fromJson(const QJsonObject &row);

    // The number with "+"; German, Austrian and Swiss numbers grouped as "+49 151 2345678".
    QString displayPhone() const;

    friend bool operator==(const InboundPhoneLink &, const InboundPhoneLink &) = default;
};

} // namespace kirt
