#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qor {

// The values the configuration sheet accepts for a setting, and the message it gives for one it
// refuses; `qorctl set` refuses the same values with the same messages.
struct SettingAccepts {
    enum class Kind { Any, Signed, Unsigned, Text };

    Kind kind = Kind::Any;
    int64_t low = 0, high = 0; // Signed and Unsigned
    size_t maxChars = 0;       // Text; 0: no limit

    static SettingAccepts Signed(int64_t low = INT32_MIN, int64_t high = INT32_MAX) { return { Kind::Signed, low, high }; }
    static SettingAccepts Unsigned(int64_t low = 0, int64_t high = UINT32_MAX) { return { Kind::Unsigned, low, high }; }
    static SettingAccepts Text(size_t maxChars) { return { Kind::Text, 0, 0, maxChars }; }

    bool Limited() const { return kind != Kind::Any; }

    // Empty when the sheet takes `text`, otherwise its message ("Enter an integer between 1 and
    // 100000."). A number taken is stored in `number` when given.
    std::string Check(std::string_view text, int32_t* number = nullptr) const;

    // The sheet's reading of a number: optional blanks, a sign ("-" refused for unsigned numbers),
    // digits, optional blanks, within 32 bits.
    static std::optional<int64_t> ParseNumber(std::string_view text, bool allowNegative);
};

} // namespace qor
