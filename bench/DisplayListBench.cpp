// One step of the display cycle on a long list: the walk to the next checked entry and the
// stored CurrentIndex, with only the last of 10,000 entries checked (the longest walk there is).
#include "bench/TempHive.h"
#include "saver/displaylist/DisplayList.h"
#include "saver/settings/RegistryStore.h"
#include "saver/settings/SettingsRecord.h"

#include <benchmark/benchmark.h>


namespace {

using namespace qor;

constexpr int kEntries = 10'000;

std::string LongList()
{
    std::string text(CSettingsRecord::kEmptyClipList);
    for (int i = 0; i < kEntries; ++i) {
        text += MakeEntryKey(i) + "|Page number " + std::to_string(i) + "|http://intranet.example/pages/"
            + std::to_string(i) + ".html|" + (i == kEntries - 1 ? "1" : "0") + "|";
    }
    return text;
}

struct Hive : bench::TempHive {
    Hive()
    {
        record.m_strClipList = LongList();
        record.SaveSettings(*store); // the hive holds the long list, as on a configured machine
    }

    CSettingsRecord record;
};

// The whole timer step: walk, then CurrentIndex written to the hive.
void BM_AdvanceCurrentEntry(benchmark::State& state)
{
    Hive hive;
    for (auto _ : state) {
        hive.record.m_strCurrentIndex = "<<0>>";
        AdvanceCurrentEntry(hive.record, *hive.store);
        benchmark::DoNotOptimize(hive.record.m_strCurrentIndex.data());
    }
    if (hive.record.m_strCurrentIndex != MakeEntryKey(kEntries - 1))
        state.SkipWithError("the walk did not reach the only checked entry");
}
BENCHMARK(BM_AdvanceCurrentEntry)->Unit(benchmark::kMicrosecond);

// The walk alone, without the registry write.
void BM_NextCheckedEntryKey(benchmark::State& state)
{
    std::string list = LongList();
    for (auto _ : state) {
        std::string key = NextCheckedEntryKey(list, "<<0>>");
        benchmark::DoNotOptimize(key.data());
    }
}
BENCHMARK(BM_NextCheckedEntryKey)->Unit(benchmark::kMicrosecond);

void BM_StepBackCurrentEntry(benchmark::State& state)
{
    Hive hive;
    for (auto _ : state) {
        hive.record.m_strCurrentIndex = MakeEntryKey(kEntries - 1);
        StepBackCurrentEntry(hive.record, *hive.store);
        benchmark::DoNotOptimize(hive.record.m_strCurrentIndex.data());
    }
}
BENCHMARK(BM_StepBackCurrentEntry)->Unit(benchmark::kMicrosecond);

// The name and location the display reads for the entry on show, near the end of the list.
void BM_GetEntryField(benchmark::State& state)
{
    std::string list = LongList();
    for (auto _ : state) {
        std::string location = GetEntryField(list, "<<9999>>", EntryField::Location);
        benchmark::DoNotOptimize(location.data());
    }
}
BENCHMARK(BM_GetEntryField)->Unit(benchmark::kMicrosecond);

} // namespace
