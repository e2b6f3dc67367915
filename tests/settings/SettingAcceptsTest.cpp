/*
 * Checks SettingAccepts: how ParseNumber reads numbers typed as text, and the messages Check
 * returns for ranged unsigned and signed settings and for length-limited text. Check returns an
 * empty string when it accepts and fills in the number it parsed; after each refusal shown here
 * the number stays 0.
 */
#include "saver/settings/SettingAccepts.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

TEST(SettingAcceptsTest, NumbersAreReadAsTheSheetReadsThem)
{
    struct Case {
        const char* text;
        bool allowNegative;
        // Surrounding spaces pass, while inner spaces and trailing letters do not. Unsigned values
        // reach 4294967295; signed ones keep to the int32 range, so 2147483648 fails while
        // -2147483648 passes.
        std::optional<int64_t> expected;
    } cases[] = {
        { "42", true, 42 },
        { "  42  ", true, 42 },
        { "+7", false, 7 },
        { "-5", true, -5 },
        { "-5", false, std::nullopt },
        { "", true, std::nullopt },
        { "   ", false, std::nullopt },
        { "12a", true, std::nullopt },
        { "1 2", true, std::nullopt },
        { "4294967295", false, 4294967295 },
        { "4294967296", false, std::nullopt },
        { "2147483648", true, std::nullopt },
        { "-2147483648", true, -2147483648LL },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SettingAccepts::ParseNumber(c.text, c.allowNegative), c.expected) << '"' << c.text << '"';
}

TEST(SettingAcceptsTest, RefusalsCarryTheSheetsMessages)
{
    struct Case {
        SettingAccepts accepts;
        const char* text;
        const char* message; // empty: accepted
        // Parsed value after Check; an unsigned 4294967295 comes back as -1 in this 32-bit field.
        int32_t number;
    } cases[] = {
        { SettingAccepts::Unsigned(1, 100000), "0", "Enter an integer between 1 and 100000.", 0 },
        { SettingAccepts::Unsigned(1, 100000), "100000", "", 100000 },
        { SettingAccepts::Unsigned(1, 100000), "-1", "Enter a positive integer.", 0 },
        { SettingAccepts::Signed(0, 59), "60", "Enter an integer between 0 and 59.", 0 },
        { SettingAccepts::Signed(0, 59), " 7 ", "", 7 },
        { SettingAccepts::Signed(0, 59), "seven", "Enter an integer.", 0 },
        { SettingAccepts::Signed(), "-24", "", -24 },
        { SettingAccepts::Unsigned(), "4294967295", "", -1 },
        { SettingAccepts::Text(3), "abcd", "Enter no more than 3 characters.", 0 },
        { SettingAccepts::Text(3), "abc", "", 0 },
        { SettingAccepts {}, "anything at all", "", 0 },
    };
    for (const Case& c : cases) {
        int32_t number = 0;
        EXPECT_EQ(c.accepts.Check(c.text, &number), c.message) << '"' << c.text << '"';
        EXPECT_EQ(number, c.number) << '"' << c.text << '"';
    }
}

} // namespace
} // namespace qor
