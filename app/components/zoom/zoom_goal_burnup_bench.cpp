// The goal burn-up chart of a goal with 2,000 completed subtasks over three years: painting the
// chart (goal under 4 ms) and the read-out of a hovered day (goal under 1 ms).
#include "components/zoom/zoom_goal_burnup_chart.h"
#include "components/zoom/zoom_goal_burnup_geometry.h"
#include "models/node.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace kirt;
using namespace Qt::StringLiterals;

// The painter lays out text with the theme's fonts, which need a GUI application.
extern const bool kirtBenchmarkDrawsWindows = true;

namespace {

constexpr int kCompletions = 2000;
constexpr int kDays = 3 * 365;
constexpr double kWidth = 288;
constexpr double kHeight = 190;

struct Chart {
    QList<Node> subtasks;
    GoalBurnup burnup;
};

const Chart &chart()
{
    static const Chart built = [] {
        const QDateTime now = QDateTime::currentDateTime();
        Node goal;
        goal.id = u"goal"_s;
        goal.title = u"Write the book"_s;
        goal.kind = u"goal"_s;
        goal.facets = {goal.kind};
        goal.goalMode = u"subtasks"_s;
        goal.goalStart = now.addDays(-kDays);
        goal.goalEnd = now.addDays(120);
        goal.createdAt = *goal.goalStart;
        Chart out;
        for (int i = 0; i < kCompletions + 400; ++i) {
            Node task;
            task.id = u"task-%1"_s.arg(i);
            task.title = u"Chapter section %1"_s.arg(i);
            task.kind = u"task"_s;
            task.facets = {task.kind};
            task.goalId = goal.id;
            task.createdAt = *goal.goalStart;
            task.updatedAt = task.createdAt;
            if (i < kCompletions) {
                task.status = u"done"_s;
                task.completedAt = now.addDays(-(kDays - 1) + (i * (kDays - 1)) / kCompletions);
            }
            out.subtasks << task;
        }
        NodeRefs refs;
        for (const Node &task : out.subtasks)
            refs << &task;
        out.burnup = computeGoalBurnup(goal, refs, now);
        return out;
    }();
    return built;
}

void colour(ZoomGoalBurnupPainter &painter)
{
    painter.setProperty("mutedColor", QColor(u"#6B7280"_s));
    painter.setProperty("gridColor", QColor(u"#E5E7EB"_s));
    painter.setProperty("cardColor", QColor(u"#FFFFFF"_s));
    painter.setProperty("onSurfaceColor", QColor(u"#111827"_s));
}

void BM_PaintBurnup(benchmark::State &state)
{
    const GoalBurnup &burnup = chart().burnup;
    ZoomGoalBurnupPainter painter;
    colour(painter);
    QImage image(int(kWidth), int(kHeight), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        painter.paintBurnup(&p, burnup, QColor(u"#0E6470"_s), image.size(), std::nullopt);
    }
    state.counters["points"] = double(burnup.points.size());
}
BENCHMARK(BM_PaintBurnup)->Unit(benchmark::kMillisecond);

// What one mouse move over the chart costs: the day under the mouse and its read-out.
void BM_HoverReadout(benchmark::State &state)
{
    const GoalBurnup &burnup = chart().burnup;
    double x = 40;
    for (auto _ : state) {
        const QDate day = burnupDayAt(burnup, x, kWidth);
        benchmark::DoNotOptimize(burnupHover(burnup, day, false));
        x = x > kWidth - 20 ? 40 : x + 3;
    }
}
BENCHMARK(BM_HoverReadout)->Unit(benchmark::kMicrosecond);

// The repaint a hover asks for: the whole chart with the read-out on it.
void BM_PaintWithHover(benchmark::State &state)
{
    const GoalBurnup &burnup = chart().burnup;
    ZoomGoalBurnupPainter painter;
    colour(painter);
    const std::optional<BurnupHover> hover = burnupHover(burnup, burnupDayAt(burnup, 150, kWidth), false);
    QImage image(int(kWidth), int(kHeight), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        painter.paintBurnup(&p, burnup, QColor(u"#0E6470"_s), image.size(), hover);
    }
}
BENCHMARK(BM_PaintWithHover)->Unit(benchmark::kMillisecond);

} // namespace
