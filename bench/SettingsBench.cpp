// Loading the whole settings record from the Linux hive, and one text value.
#include "platform/linux/FileRegistry.h"
#include "saver/settings/RegistryStore.h"
#include "saver/settings/SettingsRecord.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace qor;

struct Hive {
    Hive()
    {
        char pattern[] = "/tmp/qorvane-bench-XXXXXX";
        root = ::mkdtemp(pattern);
        registry = std::make_unique<platform::FileRegistry>(
            platform::FileRegistry::Roots { root / "user", root / "machine", root / "users" });
        store = std::make_unique<CRegistryStore>(*registry, platform::SystemClock());
        CSettingsRecord record; // a saved record, as a configured machine has
        record.SaveSettings(*store);
    }
    ~Hive() { std::filesystem::remove_all(root); }

    std::filesystem::path root;
    std::unique_ptr<platform::FileRegistry> registry;
    std::unique_ptr<CRegistryStore> store;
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
