// Loading the whole settings record from the Linux hive, and one text value.
#include "bench/TempHive.h"
#include "saver/settings/SettingsRecord.h"

#include <benchmark/benchmark.h>

namespace {

using namespace qor;

// A hive holding a saved record, as a configured machine has.
struct Hive : bench::TempHive {
    Hive() { CSettingsRecord().SaveSettings(*store); }
};

void BM_LoadSettings(benchmark::State& state)
{
    Hive hive;
    for (auto _ : state) {
        CSettingsRecord record;
        record.LoadSettings(*hive.store);
        benchmark::DoNotOptimize(record.m_strClipList.data());
    }
}
BENCHMARK(BM_LoadSettings)->Unit(benchmark::kMicrosecond);

void BM_GetProfileStringNew(benchmark::State& state)
{
    Hive hive;
    for (auto _ : state) {
        std::string value = hive.store->GetProfileStringNew(false, "ClipList", "", "");
        benchmark::DoNotOptimize(value.data());
    }
}
BENCHMARK(BM_GetProfileStringNew)->Unit(benchmark::kMicrosecond);

void BM_SaveSettings(benchmark::State& state)
{
    Hive hive;
    CSettingsRecord record;
    for (auto _ : state)
        record.SaveSettings(*hive.store);
}
BENCHMARK(BM_SaveSettings)->Unit(benchmark::kMillisecond);

} // namespace
