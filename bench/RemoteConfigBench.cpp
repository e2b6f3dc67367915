// Applying a 1,000,000-byte remote configuration file (most of it a long display list), with
// the checksum checked, as a remote update does.
#include "platform/linux/FileRegistry.h"
#include "saver/remote/RemoteRegistry.h"
#include "saver/settings/RegistryStore.h"
#include "saver/settings/SettingsRecord.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace qor;

constexpr size_t kFileSize = 1'000'000;

struct Hive {
    Hive()
    {
        char pattern[] = "/tmp/qorvane-bench-XXXXXX";
        root = ::mkdtemp(pattern);
        registry = std::make_unique<platform::FileRegistry>(
            platform::FileRegistry::Roots { root / "user", root / "machine", root / "users" });
        store = std::make_unique<CRegistryStore>(*registry, platform::SystemClock());
    }
    ~Hive() { std::filesystem::remove_all(root); }

    std::filesystem::path root;
    std::unique_ptr<platform::FileRegistry> registry;
    std::unique_ptr<CRegistryStore> store;
};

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

void BM_ApplyConfigText(benchmark::State& state)
{
    Hive hive;
    CSettingsRecord record;
    std::string text = MillionByteFile(record, *hive.store);
    for (auto _ : state) {
        CRemoteRegistry remote(record, *hive.store);
        benchmark::DoNotOptimize(remote.ApplyConfigText(true, text));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["file_bytes"] = double(text.size());
}
BENCHMARK(BM_ApplyConfigText)->Unit(benchmark::kMicrosecond);

void BM_ApplyConfigTextChecked(benchmark::State& state)
{
    Hive hive;
    CSettingsRecord record;
    std::string text = MillionByteFile(record, *hive.store);
    for (auto _ : state) {
        CRemoteRegistry remote(record, *hive.store);
        benchmark::DoNotOptimize(remote.ApplyConfigText(false, text));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ApplyConfigTextChecked)->Unit(benchmark::kMicrosecond);

} // namespace
