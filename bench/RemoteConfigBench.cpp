// Applying a 1,000,000-byte remote configuration file (most of it a long display list), with
// the checksum checked, as a remote update does.
#include "bench/TempHive.h"
#include "saver/remote/RemoteRegistry.h"
#include "saver/settings/RegistryStore.h"
#include "saver/settings/SettingsRecord.h"

#include <benchmark/benchmark.h>


namespace {

using namespace qor;

constexpr size_t kFileSize = 1'000'000;

// A file the settings of `record` would write, padded with a long personal message before its
// checksum is computed, so that the checksum holds and the whole file is read.
std::string MillionByteFile(CSettingsRecord& record, CRegistryStore& store)
{
    record.m_strClipList = std::string(CSettingsRecord::kEmptyClipList);
    record.m_bNoCRCCheck = 0;
    CRemoteRegistry remote(record, store);
    const size_t overhead = remote.BuildConfigText().size();
    for (int i = 0; overhead + record.m_strClipList.size() < kFileSize - 1000; ++i)
        record.m_strClipList += "<<" + std::to_string(i) + ">>|Page|http://intranet.example/p/" + std::to_string(i) + "|1|";
    const size_t withList = remote.BuildConfigText().size();
    record.m_strPersonalMessage += std::string(kFileSize - withList, 'm');
    return remote.BuildConfigText();
}

// Argument 0: NoCRCCheck set, as installed; 1: the checksum checked and compared.
void BM_ApplyConfigText(benchmark::State& state)
{
    bench::TempHive hive;
    CSettingsRecord record;
    const std::string text = MillionByteFile(record, *hive.store);
    const bool skipChecksum = state.range(0) == 0;
    const std::string list = record.m_strClipList;
    for (auto _ : state) {
        CSettingsRecord applied;
        CRemoteRegistry remote(applied, *hive.store);
        if (remote.ApplyConfigText(skipChecksum, text) == CRemoteRegistry::kBadChecksum)
            state.SkipWithError("the file was refused: its checksum does not hold");
        if (applied.m_strClipList != list)
            state.SkipWithError("the display list was not applied");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["file_bytes"] = double(text.size());
}
BENCHMARK(BM_ApplyConfigText)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
