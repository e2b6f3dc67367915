#pragma once

#include <string>
#include <string_view>

namespace qor::platform {

// The text with A to Z made a to z and every other byte kept: names, schemes and words the
// program compares without regard to case, the same in every locale.
inline std::string AsciiLower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return lower;
}

} // namespace qor::platform
