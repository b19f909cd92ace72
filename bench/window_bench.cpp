// The window's refresh on the offscreen platform: cal_cal after a change of
// the shown month, alone and with a synchronous repaint of the window and all
// its controls into the backing store (what a click on a month button costs
// before the frame goes to the screen).
#include "window/app_setup.h"
#include "window/toriv.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

toriv::toriv *window = nullptr;

// The next month of 2002..2010, so that race months and empty ones alternate
// as they do when a user steps through the seasons.
// The refresh itself is show_month's last step.
void next_month()
{
    unsigned m = static_cast<unsigned>(window->cal_month()) + 1;
    int y = window->cal_year();
    if (m > 12) {
        m = 1;
        y = y >= 2010 ? 2002 : y + 1;
    }
    window->show_month(std::chrono::year{y} / std::chrono::month{m});
}

void BM_CalCal(benchmark::State &state)
{
    for (auto _ : state)
        next_month();
}
BENCHMARK(BM_CalCal)->Unit(benchmark::kMicrosecond);

void BM_CalCalRepaint(benchmark::State &state)
{
    for (auto _ : state) {
        next_month();
        window->repaint();
    }
}
BENCHMARK(BM_CalCalRepaint)->Unit(benchmark::kMicrosecond);

// The whole window rendered into a new pixmap, for comparison.
void BM_CalCalGrab(benchmark::State &state)
{
    for (auto _ : state) {
        next_month();
        benchmark::DoNotOptimize(window->grab());
    }
}
BENCHMARK(BM_CalCalGrab)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    toriv::prepare_application(app);
    QTemporaryDir folder;
    toriv::toriv w(folder.filePath(QStringLiteral("ichi.txt")), [] { return QDate(2009, 10, 31); });
    w.show_month(std::chrono::year{2002} / std::chrono::January);
    w.show();
    QApplication::processEvents();
    window = &w;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
