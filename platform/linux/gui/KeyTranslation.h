#pragma once

#include <cstdint>

namespace qor::platform {

// The virtual-key code of a GDK key value; 0 for a key the table does not know (it still counts
// as "any other key").
uint32_t VirtualKeyFromKeyval(uint32_t keyval);

} // namespace qor::platform
