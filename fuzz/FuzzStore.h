#pragma once

// A settings store in memory, fresh for each input.
#include "saver/settings/RegistryStore.h"
#include "tests/fakes/FakeClock.h"
#include "tests/fakes/FakeRegistry.h"

namespace qor::fuzz {

struct FuzzStore {
    testing::FakeRegistry registry;
    testing::FakeClock clock;
    CRegistryStore store { registry, clock };
};

} // namespace qor::fuzz
