#pragma once

#include <string>
#include <string_view>

namespace qor {

// The text with every secret it carries replaced by "***": the user information of any address
// in it ("scheme://user:password@host", also when the password holds a raw "/"), and the values
// of the settings that hold the configuration password's stored form, its key and the download
// manager's RPC secret, in any of the text forms that carry settings (remote configuration files,
// registry text).
std::string RedactSecrets(std::string_view text);

} // namespace qor
