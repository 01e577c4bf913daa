#pragma once

// The values that the CSV and Markdown exports share, read from a node as its written row
// holds them: texts trimmed, none as "".

#include <QDateTime>
#include <QString>

#include <optional>

namespace kirt {

struct Node;

namespace exportvalue {

QString text(const std::optional<QString> &value);
// The local calendar day as year-month-day, or "".
QString day(const std::optional<QDateTime> &moment);
// The status of a task or goal ("open" when blank); "" for notes, links and files.
QString status(const Node &node);
// The repetition: "weekly", 'every 2 weekly', or "".
QString recurrence(const Node &node);

} // namespace exportvalue

} // namespace kirt
