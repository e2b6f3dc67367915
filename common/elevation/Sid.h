#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

// A security identifier in its binary parts.
struct Sid {
    uint8_t revision = 1;
    std::array<uint8_t, 6> authority {};
    std::vector<uint32_t> subAuthorities; // at most 15

    bool IsValid() const { return revision == 1 && subAuthorities.size() <= 15; }
};

// The standard text form, "S-1-" + authority + "-" + each sub-authority. Fails (false) when the
// identifier is not valid or when the buffer holds fewer than 28 + 12 × sub-authorities
// characters; the text is terminated with a zero character.
bool SidToText(const Sid& sid, char* buffer, size_t bufferSize);
std::string SidToText(const Sid& sid);

// Reads the text form strictly: decimal numbers only, no blanks, no empty parts.
std::optional<Sid> ParseSidText(std::string_view text);

// "S-1-22-1-<uid>": the form the program gives local users.
bool IsUserSidText(std::string_view text);

} // namespace qor
