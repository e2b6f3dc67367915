/*
 * Percent-encodes a path byte by byte into an address, and turns percent escapes back into bytes;
 * decoding also turns an escape of a plain character into that character.
 */
#include "platform/PercentEncoding.h"

#include <charconv>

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
            // High four bits first, then low four: a space, byte 0x20, becomes "%20".
            url.push_back(kHex[c >> 4]);
            url.push_back(kHex[c & 15]);
        }
    }
}

std::string PercentDecoded(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned byte = 0;
        const char* digits = text.data() + i + 1;
        // The test i + 2 < size keeps both digits inside the text, and from_chars must use exactly
        // two hex digits, so "%2G" or a trailing "%4" stays as it is.
        if (text[i] == '%' && i + 2 < text.size() && std::from_chars(digits, digits + 2, byte, 16).ptr == digits + 2) {
            decoded.push_back(char(byte));
            // Skips the two digits; the loop's ++i then moves past the last one.
            i += 2;
        } else {
            decoded.push_back(text[i]);
        }
    }
    return decoded;
}

} // namespace qor::platform
