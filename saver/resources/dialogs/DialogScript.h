#pragma once

#include <string_view>

namespace qor {

// The resource script that lays out every dialog of the configuration sheet.
std::string_view DialogScript();

} // namespace qor
