#pragma once

#include <string>
#include <string_view>

namespace qor::platform {

// Appends a path to an address, percent-encoding every byte but letters, digits and "/-_.~".
void AppendPercentEncodedPath(std::string& url, std::string_view path);

} // namespace qor::platform
