#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kirt {

// One calendar of a Google account, as the backend lists it for the calendar picker.
struct GoogleCalendarInfo {
    QString id;
    QString name;
    std::optional<QString> color;
    bool primary = false;

    // Missing or mistyped texts read as empty (the colour as none); only a literal true is
    // primary.
    static GoogleCalendarInfo fromMap(const QJsonObject &item);

    friend bool operator==(const GoogleCalendarInfo &, const GoogleCalendarInfo &) = default;
};

} // namespace kirt
