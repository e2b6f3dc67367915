#pragma once

#include <string>
#include <string_view>

namespace qor::platform {

// Appends a path to an address, percent-encoding every byte but letters, digits and "/-_.~".
void AppendPercentEncodedPath(std::string& url, std::string_view path);

// The text with each "%" and two hexadecimal digits replaced by the byte they give; any other
// "%" stays as it is.
std::string PercentDecoded(std::string_view text);

} // namespace qor::platform
