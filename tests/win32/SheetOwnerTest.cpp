/*
 * Checks that SheetOwnerFromArguments returns a window number only for a configure switch, /c or
 * -C, followed by a colon and decimal digits.
 */
#include "platform/win32/app/SheetOwner.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

TEST(SheetOwnerTest, OnlyTheConfigureSwitchWithAWindowNamesAnOwner)
{
    struct Case {
        std::vector<std::string> arguments;
        uint32_t owner;
    } cases[] = {
        { { "/c:1234" }, 1234 },
        { { "-C:66000" }, 66000 },
        { { "/c:4294967295" }, 4294967295u },
        { { "/c:4294967296" }, 0 }, // no window handle is that large
        { { "/c:" }, 0 },
        { { "/c:12ab" }, 0 },
        { { "/c" }, 0 },
        { { "/s" }, 0 },
        { { "/p:1234" }, 0 },
        { {}, 0 },
    };
    // A number past 32 bits, missing digits or letters among the digits give 0, as do other
    // switches and an empty argument list.
    for (const Case& one : cases)
        EXPECT_EQ(platform::win32::SheetOwnerFromArguments(one.arguments), one.owner)
            << (one.arguments.empty() ? "" : one.arguments[0]);
}

} // namespace
} // namespace qor
