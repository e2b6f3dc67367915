#include "common/elevation/Sid.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace qor {

bool SidToText(const Sid& sid, char* buffer, size_t bufferSize)
{
    if (!sid.IsValid())
        return false;
    if (bufferSize < 28 + 12 * sid.subAuthorities.size())
        return false;

    std::string text = "S-1-";
    const auto& a = sid.authority;
    if (a[0] == 0 && a[1] == 0) {
        uint32_t value = uint32_t(a[2]) << 24 | uint32_t(a[3]) << 16 | uint32_t(a[4]) << 8 | uint32_t(a[5]);
        text += std::to_string(value);
    } else {
        char hex[15];
        std::snprintf(hex, sizeof hex, "0x%02X%02X%02X%02X%02X%02X", a[0], a[1], a[2], a[3], a[4], a[5]);
        text += hex;
    }
    for (uint32_t sub : sid.subAuthorities)
        text += "-" + std::to_string(sub);
    if (text.size() + 1 > bufferSize)
        return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

std::string SidToText(const Sid& sid)
{
    std::vector<char> buffer(28 + 12 * sid.subAuthorities.size());
    return SidToText(sid, buffer.data(), buffer.size()) ? std::string(buffer.data()) : std::string();
}

namespace {

std::optional<uint64_t> DecimalPart(std::string_view part, uint64_t max)
{
    if (part.empty() || part.size() > 20)
        return std::nullopt;
    uint64_t value = 0;
    auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (error != std::errc() || end != part.data() + part.size() || value > max)
        return std::nullopt;
    // A leading zero would give two texts for one identifier.
    if (part.size() > 1 && part[0] == '0')
        return std::nullopt;
    return value;
}

} // namespace

std::optional<Sid> ParseSidText(std::string_view text)
{
    if (!text.starts_with("S-1-"))
        return std::nullopt;
    text.remove_prefix(4);
    std::vector<std::string_view> parts;
    while (true) {
        size_t dash = text.find('-');
        parts.push_back(text.substr(0, dash));
        if (dash == std::string_view::npos)
            break;
        text.remove_prefix(dash + 1);
    }
    if (parts.size() > 16)
        return std::nullopt;
    Sid sid;
    std::optional<uint64_t> authority = DecimalPart(parts[0], 0xFFFFFFFFull);
    if (!authority)
        return std::nullopt;
    for (int i = 0; i < 4; ++i)
        sid.authority[size_t(5 - i)] = uint8_t(*authority >> (8 * i));
    for (size_t i = 1; i < parts.size(); ++i) {
        std::optional<uint64_t> sub = DecimalPart(parts[i], 0xFFFFFFFFull);
        if (!sub)
            return std::nullopt;
        sid.subAuthorities.push_back(uint32_t(*sub));
    }
    return sid;
}

bool IsUserSidText(std::string_view text)
{
    std::optional<Sid> sid = ParseSidText(text);
    return sid && sid->authority == std::array<uint8_t, 6> { 0, 0, 0, 0, 0, 22 } && sid->subAuthorities.size() == 2 && sid->subAuthorities[0] == 1
        && SidToText(*sid) == text;
}

} // namespace qor
