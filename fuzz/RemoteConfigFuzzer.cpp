// A remote configuration file applied to a fresh record, with and without its checksum check; what
// it sets, written out as a configuration again and applied, changes nothing more.
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzStore.h"
#include "saver/remote/RemoteRegistry.h"
#include "saver/settings/SettingsRecord.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace qor;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    fuzz::FuzzStore fresh;
    CRegistryStore& store = fresh.store;

    CSettingsRecord checked;
    (void)CRemoteRegistry(checked, store).ApplyConfigText(false, text);
    CSettingsRecord record;
    int result = CRemoteRegistry(record, store).ApplyConfigText(true, text);
    QOR_FUZZ_CHECK(result == CRemoteRegistry::kApplied || result == CRemoteRegistry::kSameAsLast
        || result == CRemoteRegistry::kBadChecksum);

    CRemoteRegistry remote(record, store);
    if (!remote.UnwritableSetting().empty())
        return 0;
    std::string written = remote.BuildConfigText();
    CSettingsRecord again = record;
    (void)CRemoteRegistry(again, store).ApplyConfigText(true, written);
    QOR_FUZZ_CHECK(CRemoteRegistry(again, store).BuildConfigText() == written);
    return 0;
}
