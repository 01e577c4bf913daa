/*
 * Turns a node's schedule into short translated texts and two warning signs: a repeating node
 * above it, and started work that has been left alone. The functions keep no state and read only
 * their arguments and the text table. An unknown frequency or a missing value leads to an empty or
 * neutral result, not an error.
 */
#include "functions/schedule_labels.h"

#include "app_translations.h"
#include "functions/date_utils.h"
#include "models/node.h"

#include <algorithm>

namespace kirt {

namespace {

constexpr int kMaxAncestors = 50;
// Inclusive: exactly 7 days already counts as stale.
constexpr qint64 kStaleAfterDays = 7;

} // namespace

// Builds the text from one key for an interval of 1, and otherwise from a translated unit set into
// a common pattern: "weekly" with 2 becomes "Every 2 weeks". Blanks around the frequency are
// ignored.
QString recurrenceLabel(const Node &node, bool isGerman)
{
    const QString freq = node.recurrenceFreq.value_or(QString()).trimmed();
    if (freq.isEmpty())
        return {};
    const qint64 interval = node.recurrenceInterval > 0 ? node.recurrenceInterval : 1;
    if (interval != 1) {
        QString unitKey;
        if (freq == u"daily")
            unitKey = QStringLiteral("recurrence_utils_days");
        else if (freq == u"weekly")
            unitKey = QStringLiteral("recurrence_utils_weeks");
        else if (freq == u"monthly")
            unitKey = QStringLiteral("recurrence_utils_months");
        else if (freq == u"yearly")
            unitKey = QStringLiteral("recurrence_utils_years");
        else
            return {};
        return AppTranslations::t(QStringLiteral("recurrence_utils_every"), isGerman,
            {{QStringLiteral("interval"), interval}, {QStringLiteral("unit"), AppTranslations::t(unitKey, isGerman)}});
    }
    // The frequency becomes part of the text key, so only the four known words may get through.
    if (freq == u"daily" || freq == u"weekly" || freq == u"monthly" || freq == u"yearly")
        return AppTranslations::t(u"detail_recurrence_" + freq, isGerman);
    return {};
}

bool hasRecurringAncestor(const Node &node, const QList<Node> &allNodes)
{
    // Starting at the parent keeps the node's own repetition out of the answer.
    std::optional<QString> id = node.parentId;
    for (int examined = 0; id && examined < kMaxAncestors; ++examined) {
        // Searches the list from the front at each step, so the first node with an id counts if
        // there are duplicates.
        const auto it = std::find_if(allNodes.cbegin(), allNodes.cend(), [&](const Node &n) { return n.id == *id; });
        if (it == allNodes.cend())
            return false;
        if (it->isRecurring())
            return true;
        id = it->parentId;
    }
    return false;
}

QString reminderLabel(std::optional<qint64> reminderDays, bool isGerman)
{
    // No reminder and a reminder of 0 days are different: the second one means the day itself.
    if (!reminderDays)
        return AppTranslations::t(QStringLiteral("detail_reminder_none"), isGerman);
    switch (*reminderDays) {
    case 0:
        return AppTranslations::t(QStringLiteral("detail_reminder_same_day"), isGerman);
    case 1:
        return AppTranslations::t(QStringLiteral("detail_reminder_one_day"), isGerman);
    case 7:
        return AppTranslations::t(QStringLiteral("detail_reminder_one_week"), isGerman);
    default:
        return AppTranslations::t(
            QStringLiteral("detail_reminder_days"), isGerman, {{QStringLiteral("count"), *reminderDays}});
    }
}

std::optional<qint64> staleProgressDays(const Node &node, const QDateTime &now)
{
    if (!node.isInProgress() || node.hold)
        return std::nullopt;
    // startedAt is read without a check, so isInProgress() has to be true only for nodes that have
    // it.
    const QDateTime reference = node.lastWorkedAt ? *node.lastWorkedAt : *node.startedAt;
    // Both moments are turned into local time first, because the day a UTC time falls on can
    // differ from the local one.
    const qint64 days = calendarDaysBetween(reference.toLocalTime(), now.toLocalTime());
    if (days >= kStaleAfterDays)
        return days;
    return std::nullopt;
}

} // namespace kirt
