// The time rail on a crowded day: 60 meetings, many of them overlapping. What one rebuild of
// the rail costs once its band has changed: placing the blocks in lanes, laying out the band and
// painting band and labels into a picture of the rail's size. The first paint of new meetings
// shapes every title; the repaint of the same meetings (the now marker moving on) finds them
// laid out already.
#include "components/daily_plan/time_rail_painter.h"
#include "components/daily_plan/time_rail_rules.h"

#include "functions/date_utils.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace kirt;

// Painting needs fonts, so this program runs with a GUI application.
extern const bool kirtBenchmarkDrawsWindows = true;

namespace {

constexpr int kMeetings = 60;
constexpr double kBandWidth = 900;

QList<Meeting> makeMeetings(const QDate &day)
{
    QList<Meeting> meetings;
    for (int i = 0; i < kMeetings; ++i) {
        Meeting m;
        m.id = QStringLiteral("m-%1").arg(i);
        m.title = QStringLiteral("Meeting number %1 with a longer title").arg(i);
        m.startTime = QDateTime(day, QTime(7 + (i * 13 / 60) % 12, (i * 13) % 60));
        m.endTime = m.startTime.addSecs(60 * (15 + (i % 5) * 15));
        m.isTentative = i % 7 == 0;
        m.color = i % 2 ? QStringLiteral("#7C3AED") : QStringLiteral("#0EA5E9");
        meetings.append(m);
    }
    return meetings;
}

void layOutAndPaint(const QList<Meeting> &meetings, const QDate &day, qint64 nowMinute, RailTextCache &texts)
{
    static const RailPalette palette = RailPalette::fromTheme();
    static const QStringList labels = railHourLabels(0, 24);
    const QList<RailBlock> blocks = buildRailBlocks(meetingsOfRailDay(meetings, day), localMidnight(day), 0, 24 * 60);
    const int labelHeight = railLabelHeight(1);
    RailBandInputs inputs;
    inputs.width = kBandWidth;
    inputs.availableHeight = railBandHeight(blocks) + labelHeight + 1;
    inputs.labelHeight = labelHeight;
    inputs.nowMinuteOfDay = nowMinute;
    const RailBandLayout layout = layoutRailBand(blocks, inputs);
    QImage image(int(kBandWidth), int(inputs.availableHeight), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintTimeRail(painter, layout, blocks, labels, labelHeight, inputs.availableHeight, palette, texts);
    painter.end();
    texts.dropUnused();
    benchmark::DoNotOptimize(image.constBits());
}

// New meetings: nothing of them is laid out yet.
void BM_TimeRailLayoutAndPaint(benchmark::State &state)
{
    const QDate day(2026, 1, 5);
    const QList<Meeting> meetings = makeMeetings(day);
    for (auto _ : state) {
        RailTextCache texts;
        layOutAndPaint(meetings, day, 10 * 60, texts);
    }
}
BENCHMARK(BM_TimeRailLayoutAndPaint)->Unit(benchmark::kMicrosecond);

// The same meetings a minute later.
void BM_TimeRailRepaint(benchmark::State &state)
{
    const QDate day(2026, 1, 5);
    const QList<Meeting> meetings = makeMeetings(day);
    RailTextCache texts;
    qint64 minute = 10 * 60;
    layOutAndPaint(meetings, day, minute, texts);
    for (auto _ : state) {
        minute = minute < 12 * 60 ? minute + 1 : 10 * 60;
        layOutAndPaint(meetings, day, minute, texts);
    }
}
BENCHMARK(BM_TimeRailRepaint)->Unit(benchmark::kMicrosecond);

} // namespace
