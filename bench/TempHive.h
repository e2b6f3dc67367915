/*
 * Gives each benchmark a private registry: the constructor makes a fresh folder, roots the file
 * registry in three subfolders of it and builds the store on that registry, and the destructor
 * deletes the folder with all that was written there.
 */
#pragma once

// A settings store over a fresh Linux hive in a temporary folder, removed afterwards.
#include "platform/linux/FileRegistry.h"
#include "saver/settings/RegistryStore.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace qor::bench {

struct TempHive {
    TempHive()
    {
        // mkdtemp replaces the six X's in place, so the pattern has to be a writable array.
        char pattern[] = "/tmp/qorvane-bench-XXXXXX";
        root = ::mkdtemp(pattern);
        registry = std::make_unique<platform::FileRegistry>(
            platform::FileRegistry::Roots { root / "user", root / "machine", root / "users" });
        store = std::make_unique<CRegistryStore>(*registry, platform::SystemClock());
    }
    ~TempHive() { std::filesystem::remove_all(root); }
    TempHive(const TempHive&) = delete;
    TempHive& operator=(const TempHive&) = delete;

    std::filesystem::path root;
    // Declared before store, so the registry the store refers to is destroyed after it.
    std::unique_ptr<platform::FileRegistry> registry;
    std::unique_ptr<CRegistryStore> store;
};

} // namespace qor::bench
