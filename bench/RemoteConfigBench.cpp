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

std::string MillionByteFile(CSettingsRecord& record, CRegistryStore& store)
{
    record.m_strClipList = std::string(CSettingsRecord::kEmptyClipList);
    record.m_bNoCRCCheck = 0;
    CRemoteRegistry remote(record, store);
    size_t overhead = remote.BuildConfigText().size();
    for (int i = 0; overhead + record.m_strClipList.size() < kFileSize - 64; ++i)
        record.m_strClipList += "<<" + std::to_string(i) + ">>|Page|http://intranet.example/p/" + std::to_string(i) + "|1|";
    std::string text = remote.BuildConfigText();
    text.insert(text.find("|ClipList|"), "|PersonalMessage|" + std::string(kFileSize - text.size() - 17 - 1, 'm'));
    return text;
}

// Argument 0: NoCRCCheck set, as installed; 1: the checksum checked and compared.
void BM_ApplyConfigText(benchmark::State& state)
{
    bench::TempHive hive;
    CSettingsRecord record;
    std::string text = MillionByteFile(record, *hive.store);
    bool skipChecksum = state.range(0) == 0;
    for (auto _ : state) {
        CRemoteRegistry remote(record, *hive.store);
        benchmark::DoNotOptimize(remote.ApplyConfigText(skipChecksum, text));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["file_bytes"] = double(text.size());
}
BENCHMARK(BM_ApplyConfigText)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
