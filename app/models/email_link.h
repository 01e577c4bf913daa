#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

class QJsonValue;

namespace kirt {

// A web link found in a mail's body, listed inside the message row.
struct EmailLink {
    QString url;
    QString text; // the visible text; may be empty

    // The web links of a list, in order: only http and https addresses with a host stay, so a
    // mail cannot plant another kind of address in the app. None for a value that is not a
    // list.
    static std::optional<QList<EmailLink>> listFromJson(const QJsonValue &value);
    QJsonObject toJson() const;

    // An http or https address with a host.
    bool isWebLink() const;
    // The address's host without a leading "www."; empty when it does not parse.
    QString host() const;
    // The trimmed text, or the host when the text is blank.
    QString label() const;

    friend bool operator==(const EmailLink &, const EmailLink &) = default;
};

} // namespace kirt
