/*
 * Answers the backlog's display questions from the values passed in: layout, sort choice, the
 * texts of a line, the reason for an empty list and the filter label. The functions keep no state;
 * dailyBandChooseSort() alone changes something, the settings it is given. dailyBandPoolMetric()
 * and dailyBandPoolFacts() need the same sort key and time for a line, since the second leaves out
 * what the first covers.
 */
#include "daily_band_pool_rules.h"

#include "app_translations.h"
#include "daily_band_derivation.h"
#include "functions/attention.h"
#include "functions/date_utils.h"
#include "functions/layout_utils.h"

namespace kirt {

namespace {

constexpr double kWideFrom = 860;

} // namespace

DailyBandSectionLayout dailyBandSectionLayout(double sectionWidth, double windowWidth)
{
    // The section is asked first, so a width of exactly 860 is Wide in any window. At 859 the
    // window's width decides between Compact and Stacked.
    if (sectionWidth >= kWideFrom)
        return DailyBandSectionLayout::Wide;
    return isCompactLayout(windowWidth) ? DailyBandSectionLayout::Compact : DailyBandSectionLayout::Stacked;
}

void dailyBandChooseSort(DailyBandViewSettings &settings, const QString &key)
{
    // From ascending "effort", choosing "effort" again gives descending and a third time
    // ascending; choosing "deadline" instead starts ascending.
    if (key == settings.sortKey) {
        settings.sortDescending = !settings.sortDescending;
        return;
    }
    settings.sortKey = key;
    settings.sortDescending = false;
}

DailyBandPoolMetric dailyBandPoolMetric(
    const DailyBandPoolLine &line, const QString &sortKey, const QDateTime &now, bool german)
{
    DailyBandPoolMetric metric;
    // A planned line returns before the sort keys are looked at, so it carries neither tooltip nor
    // critical mark under any key.
    if (line.planned) {
        metric.text = AppTranslations::t(QStringLiteral("daily_band_pool_planned"), german);
        metric.score = sortKey != u"effort" && sortKey != u"deadline";
        return metric;
    }
    if (sortKey == u"effort") {
        metric.text = line.minutes <= 0 ? QStringLiteral("–") : formatMinutes(line.minutes);
    } else if (sortKey == u"deadline") {
        if (line.node.deadline) {
            metric.text = formatRelativeDateLabel(*line.node.deadline, german, now);
            metric.critical = isCriticalDeadline(line.node, AttentionMoment(now));
        } else {
            metric.text = AppTranslations::t(QStringLiteral("daily_band_no_deadline"), german);
        }
    } else {
        // Any key but the two above ends here, an empty or unknown one included.
        metric.score = true;
        metric.text = QString::number(line.score);
        metric.tooltip = AppTranslations::t(
            QStringLiteral("daily_band_pool_score_tip"), german, {{QStringLiteral("score"), line.score}});
    }
    return metric;
}

DailyBandPoolFacts dailyBandPoolFacts(
    const DailyBandPoolLine &line, const QString &sortKey, const QDateTime &now, bool german)
{
    DailyBandPoolFacts facts;
    if (sortKey != u"effort" && line.minutes > 0)
        facts.effort = formatMinutes(line.minutes);
    if (sortKey != u"deadline" && line.node.deadline) {
        facts.deadline = AppTranslations::t(QStringLiteral("daily_band_deadline"), german,
            {{QStringLiteral("date"), formatRelativeDateLabel(*line.node.deadline, german, now)}});
        facts.deadlineCritical = isCriticalDeadline(line.node, AttentionMoment(now));
    }
    return facts;
}

QString dailyBandPoolEmptyKey(const DailyBandPoolEmptyFacts &facts)
{
    // Trimmed, so a query of blanks does not count: with blanks and fitsOnly alone, the answer is
    // the "none fit" key.
    if (!facts.query.trimmed().isEmpty())
        return QStringLiteral("daily_band_pool_no_search_results");
    if (facts.projectFilter || facts.tagFilter)
        return QStringLiteral("daily_band_pool_none_filtered");
    if (facts.inProgressOnly)
        return QStringLiteral("daily_band_pool_none_in_progress");
    if (facts.fitsOnly)
        return QStringLiteral("daily_band_pool_none_fit");
    return QStringLiteral("daily_band_pool_empty");
}

QString dailyBandPoolFilterLabel(const QStringList &projectNames, const QStringList &tagNames, bool german)
{
    const qsizetype count = projectNames.size() + tagNames.size();
    if (count == 0)
        return AppTranslations::t(QStringLiteral("daily_band_pool_filter"), german);
    // With one name in all, one list is empty, so first() must go to the other.
    if (count == 1)
        return projectNames.isEmpty() ? tagNames.first() : projectNames.first();
    return AppTranslations::t(QStringLiteral("daily_band_pool_filter_n"), german, {{QStringLiteral("count"), qint64(count)}});
}

} // namespace kirt
