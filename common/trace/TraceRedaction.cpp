#include "common/trace/TraceRedaction.h"

#include <array>
#include <cctype>

namespace qor {

namespace {

constexpr std::string_view kRedacted = "***";
constexpr std::array<std::string_view, 3> kSecretSettings = { "SetPassword", "ConfigPasswordKey", "DownloadManagerSecret" };

bool EndsToken(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) || c == '|' || c == '"' || c == '\'' || c == '<' || c == '>';
}

// Where the user information of the address whose authority starts at `start` ends (at its
// "@"), or npos when it has none.
size_t UserInfoEnd(std::string_view text, size_t start)
{
    size_t end = start;
    while (end < text.size() && !EndsToken(text[end]))
        ++end;
    std::string_view token = text.substr(start, end - start);
    size_t pathStart = token.find_first_of("/?#");
    std::string_view authority = token.substr(0, pathStart);
    if (size_t at = authority.rfind('@'); at != std::string_view::npos)
        return start + at;
    // A raw "/", "?" or "#" in the password ends the authority early: with a ":" before it and
    // an "@" after it, everything up to the last "@" may be the password. A port followed by a
    // path with "@" in it is hidden too: a trace line may lose a host, never a password.
    if (authority.find(':') != std::string_view::npos && pathStart != std::string_view::npos) {
        if (size_t at = token.rfind('@'); at != std::string_view::npos && at > pathStart)
            return start + at;
    }
    return std::string_view::npos;
}

void RedactAddresses(std::string& text)
{
    for (size_t scheme = text.find("://"); scheme != std::string::npos; scheme = text.find("://", scheme + 3)) {
        size_t start = scheme + 3;
        size_t end = UserInfoEnd(text, start);
        if (end != std::string::npos)
            text.replace(start, end - start, kRedacted);
    }
}

// "SetPassword|value|", "\"SetPassword\"=\"value\"", "SetPassword = value" ...
void RedactSettingValues(std::string& text)
{
    for (std::string_view name : kSecretSettings) {
        for (size_t found = text.find(name); found != std::string::npos; found = text.find(name, found + name.size())) {
            // The separator: one "|", or quotes, blanks, "=" and ":" in any number.
            size_t value = found + name.size();
            if (value < text.size() && text[value] == '|') {
                ++value;
            } else {
                while (value < text.size() && std::string_view("\" =:").find(text[value]) != std::string_view::npos)
                    ++value;
            }
            size_t end = value;
            while (end < text.size() && !EndsToken(text[end]) && text[end] != ',' && text[end] != ';')
                ++end;
            if (end > value && text.compare(value, end - value, kRedacted) != 0)
                text.replace(value, end - value, kRedacted);
        }
    }
}

} // namespace

std::string RedactSecrets(std::string_view text)
{
    std::string redacted(text);
    RedactAddresses(redacted);
    RedactSettingValues(redacted);
    return redacted;
}

} // namespace qor
