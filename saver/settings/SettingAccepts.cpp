/*
 * Checks the text typed for a setting against the kind of value the setting accepts, and returns
 * an empty string when the text passes or the message to show when it does not.
 */
#include "saver/settings/SettingAccepts.h"

#include <limits>

namespace qor {

std::optional<int64_t> SettingAccepts::ParseNumber(std::string_view text, bool allowNegative)
{
    size_t i = 0;
    auto blank = [&](size_t at) { return at < text.size() && (text[at] == ' ' || text[at] == '\t'); };
    while (blank(i))
        ++i;
    bool negative = false;
    // A '+' is always accepted; a '-' only when negatives are allowed.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        if (negative && !allowNegative)
            return std::nullopt;
        ++i;
    }
    size_t digits = i;
    int64_t value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i] - '0');
        // Stops as soon as the digits pass 4294967295, before the product could overflow, so
        // "4294967296" fails on its last digit.
        if (value > int64_t(std::numeric_limits<uint32_t>::max()))
            return std::nullopt;
        ++i;
    }
    if (i == digits)
        return std::nullopt;
    while (blank(i))
        ++i;
    if (i != text.size())
        return std::nullopt;
    if (negative)
        value = -value;
    // Signed values must fit in int32, so "-2147483649" fails here; unsigned ones are bounded only
    // by the check above.
    if (allowNegative && (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()))
        return std::nullopt;
    return value;
}

std::string SettingAccepts::Check(std::string_view text, int32_t* number) const
{
    switch (kind) {
    case Kind::Any:
        return {};
    case Kind::Text:
        // A maxChars of 0 means no limit, and the length is counted in bytes of the text.
        if (maxChars && text.size() > maxChars)
            return "Enter no more than " + std::to_string(maxChars) + " characters.";
        return {};
    case Kind::Signed:
    case Kind::Unsigned:
        break;
    }
    bool isSigned = kind == Kind::Signed;
    std::optional<int64_t> parsed = ParseNumber(text, isSigned);
    if (!parsed)
        return isSigned ? "Enter an integer." : "Enter a positive integer.";
    if (*parsed < low || *parsed > high)
        return "Enter an integer between " + std::to_string(low) + " and " + std::to_string(high) + ".";
    // The number is written only when the text has passed every check.
    if (number)
        *number = int32_t(*parsed);
    return {};
}

} // namespace qor
