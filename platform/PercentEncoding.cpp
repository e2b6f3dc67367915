#include "platform/PercentEncoding.h"

namespace qor::platform {

void AppendPercentEncodedPath(std::string& url, std::string_view path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (unsigned char c : path) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            url.push_back(char(c));
        } else {
            url.push_back('%');
            url.push_back(kHex[c >> 4]);
            url.push_back(kHex[c & 15]);
        }
    }
}

} // namespace qor::platform
