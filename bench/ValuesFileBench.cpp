// Reading a values file of many names, as anyone may write the machine's once it is open to all:
// the whole record loaded, and the parser alone, at 20,000 to 80,000 names. Time must grow
// linearly with the names (the target: well under a second at 80,000).
#include "bench/TempHive.h"
#include "platform/linux/RegFileFormat.h"
#include "saver/settings/SettingsRecord.h"

#include <benchmark/benchmark.h>

#include <fstream>

namespace {

using namespace qor;

// One line per name, as a values file holds them after its header.
std::string ValueLines(int64_t names)
{
    std::string text;
    for (int64_t i = 0; i < names; ++i)
        text += "\"Name" + std::to_string(i) + "\"=\"value of name " + std::to_string(i) + "\"\n";
    return text;
}

void BM_ParseValuesFile(benchmark::State& state)
{
    const std::string text = "Windows Registry Editor Version 5.00\n\n[K]\n" + ValueLines(state.range(0));
    for (auto _ : state) {
        auto values = platform::RegFileFormat::Parse(text);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseValuesFile)->RangeMultiplier(2)->Range(20'000, 80'000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_LoadSettingsFromValuesFile(benchmark::State& state)
{
    bench::TempHive hive;
    CSettingsRecord().SaveSettings(*hive.store);
    std::filesystem::path folder = hive.root / "user" / "Software" / "Brenlow Software" / "Qorvane"
        / "Qorvane Screen Saver";
    std::ofstream(folder / platform::FileRegistry::kValuesFileName, std::ios::binary | std::ios::app)
        << ValueLines(state.range(0));
    for (auto _ : state) {
        CSettingsRecord record;
        record.LoadSettings(*hive.store);
        benchmark::DoNotOptimize(record.m_strClipList.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadSettingsFromValuesFile)->RangeMultiplier(2)->Range(20'000, 80'000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
