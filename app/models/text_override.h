#pragma once

#include <QJsonObject>
#include <QString>

namespace kirt {

// An operator's replacement of one built-in text in one language. baseValue is the built-in
// text it replaced when it was saved, so that a later change of the built-in text shows.
struct TextOverride {
    QString key;
    QString lang = QStringLiteral("de");
    QString value;
    QString baseValue;

    // Texts are the values' text forms ("" when missing); the language is "en" only when it
    // is exactly "en", else "de".
    static TextOverride fromJson(const QJsonObject &row);
    // {"key", "lang", "value", "base_value"}.
    QJsonObject toJson() const;

    friend bool operator==(const TextOverride &, const TextOverride &) = default;
};

} // namespace kirt
