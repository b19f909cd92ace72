// One whole month view: 42 cells with their race-day test, the boxes, the
// status and the Grand Prix lines.
#include "monthview/month_view.h"

#include <benchmark/benchmark.h>

namespace {

using namespace std::chrono;

void BM_MonthView(benchmark::State &state)
{
    year_month ym = 2002y / January;
    const year_month_day today = 2009y / October / 31;
    for (auto _ : state) {
        benchmark::DoNotOptimize(toriv::cal_cal(ym, today));
        ym += months{1};
        if (ym > 2010y / December)
            ym = 2002y / January;
    }
}
BENCHMARK(BM_MonthView);

} // namespace
