#include "platform/Utf8Path.h"

#include <system_error>

namespace qor::platform {

// Where paths are UTF-16 (Windows) the conversion refuses text that is not UTF-8 by throwing; a
// path that cannot be spelt names no file, and the caller's open then fails as for any other.
std::filesystem::path PathFromUtf8(std::string_view text)
{
    try {
        return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
    } catch (const std::system_error&) {
        return {};
    }
}

std::string Utf8FromPath(const std::filesystem::path& path)
{
    try {
        const std::u8string text = path.u8string();
        return std::string(reinterpret_cast<const char*>(text.data()), text.size());
    } catch (const std::system_error&) {
        return {};
    }
}

} // namespace qor::platform
