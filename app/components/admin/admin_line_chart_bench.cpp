// The admin line chart over three years of daily points in three lines: one frame of painting
// with a day hovered (goal under 4 ms), and hit testing with the read-out of the day under the
// pointer, as every pointer move asks for them.
#include "components/admin/admin_line_chart.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace kirt;
using namespace Qt::StringLiterals;

// The painter reads the theme's text style, which needs a GUI application.
extern const bool kirtBenchmarkDrawsWindows = true;

namespace {

constexpr int kDays = 3 * 365;
constexpr QSize kChartSize(760, 220);

AdminChartData threeYears()
{
    AdminChartData data;
    const QDate first = QDate::currentDate().addDays(-kDays + 1);
    AdminChartSeries registered {u"Registered"_s, QColor(u"#8a8a8a"_s), {}, {}, {}};
    AdminChartSeries active {u"Active"_s, QColor(u"#0e6470"_s), {}, {}, {}};
    AdminChartSeries items {u"New and changed"_s, QColor(u"#d9480f"_s), {}, {}, {}};
    qint64 total = 0;
    for (int i = 0; i < kDays; ++i) {
        data.dates << QDateTime(first.addDays(i), QTime(0, 0));
        total += 1 + (i * 7) % 5;
        registered.values << total;
        active.values << total * (30 + (i * 13) % 40) / 100;
        items.values << (i * 37) % 400;
        items.details << u"%1 new, %2 changed"_s.arg(i % 9).arg(i % 13);
    }
    data.series = {registered, active, items};
    return data;
}

void BM_PaintFrame(benchmark::State &state)
{
    AdminLineChartPainter painter;
    painter.setSize(kChartSize);
    painter.setData(threeYears());
    painter.setHoverIndex(kDays / 2);
    painter.setGridColor(QColor(u"#e2e2e2"_s));
    painter.setLabelColor(QColor(u"#6b6b6b"_s));
    painter.setDotRingColor(Qt::white);
    QImage frame(kChartSize, QImage::Format_ARGB32_Premultiplied);
    // The hover moves every frame, as it does under the pointer.
    int day = 0;
    for (auto _ : state) {
        day = (day + 7) % kDays;
        painter.setHoverIndex(day);
        frame.fill(Qt::transparent);
        QPainter canvas(&frame);
        painter.paintOn(&canvas);
        canvas.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_PaintFrame)->Unit(benchmark::kMillisecond);

// The first frame for new data, which paints the grid, labels and lines anew.
void BM_PaintNewData(benchmark::State &state)
{
    AdminLineChartPainter painter;
    painter.setSize(kChartSize);
    painter.setGridColor(QColor(u"#e2e2e2"_s));
    painter.setLabelColor(QColor(u"#6b6b6b"_s));
    painter.setDotRingColor(Qt::white);
    QImage frame(kChartSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        painter.setData(threeYears());
        painter.setHoverIndex(kDays / 2);
        state.ResumeTiming();
        frame.fill(Qt::transparent);
        QPainter canvas(&frame);
        painter.paintOn(&canvas);
        canvas.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_PaintNewData)->Unit(benchmark::kMillisecond);

void BM_HitTestAndReadOut(benchmark::State &state)
{
    AdminLineChartPainter painter;
    painter.setSize(kChartSize);
    painter.setData(threeYears());
    double x = 0;
    for (auto _ : state) {
        x = x > kChartSize.width() ? 0 : x + 7;
        painter.setHoverIndex(painter.indexAt(x));
        benchmark::DoNotOptimize(painter.readout());
    }
}
BENCHMARK(BM_HitTestAndReadOut)->Unit(benchmark::kMicrosecond);

} // namespace
