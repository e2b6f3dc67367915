#pragma once

#include <cstdint>

namespace qor::platform {

// Which password rules of the screen saver apply. On the Windows 95/98/Me family the screen saver
// asks for the password itself before it closes; on the NT family (and every other system) the
// system locks the session and the screen saver never asks.
struct OsVersion {
    bool win9xFamily = false;
    uint32_t major = 0;
};

OsVersion CurrentOsVersion();

} // namespace qor::platform
