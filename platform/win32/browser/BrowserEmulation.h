#pragma once

#include "platform/Registry.h"

#include <cstdint>
#include <string_view>

namespace qor::platform::win32 {

// The WebBrowser control shows pages in the engine's oldest compatibility mode unless the program
// asks for another under the user's feature-control key; this is the newest engine's standards mode.
constexpr uint32_t kModernDocumentMode = 11001;
constexpr std::string_view kBrowserEmulationKey =
    "Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";

// Asks for the modern document mode for the program file `programName` (such as "Qorvane.scr")
// of the current user. It takes effect for controls the process creates afterwards. False when
// the key cannot be written.
bool RequestModernDocumentMode(Registry& registry, std::string_view programName);

} // namespace qor::platform::win32
