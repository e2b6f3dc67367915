/*
 * Tests how a Sid becomes text and which texts pass as a local user's identifier. The authority
 * prints as one decimal number, or in hex with 0x and twelve digits when its top two bytes are not
 * both zero, and each sub-authority follows after a dash. The buffer form needs room for 28 bytes
 * plus 12 per sub-authority and rejects a revision other than 1. IsUserSidText accepts only
 * S-1-22-1- followed by one decimal number with no leading zero, no extra parts and no spaces.
 */
#include "common/elevation/Sid.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

Sid MakeSid(std::array<uint8_t, 6> authority, std::vector<uint32_t> subs)
{
    Sid sid;
    sid.authority = authority;
    sid.subAuthorities = std::move(subs);
    return sid;
}

TEST(SidTest, TextFormOfAuthoritiesAndSubAuthorities)
{
    struct Case {
        Sid sid;
        const char* text;
    } cases[] = {
        { MakeSid({ 0, 0, 0, 0, 0, 1 }, { 0 }), "S-1-1-0" },
        { MakeSid({ 0, 0, 0, 0, 0, 22 }, { 1, 1000 }), "S-1-22-1-1000" },
        { MakeSid({ 0, 0, 0, 0, 0, 5 }, { 21, 4000000000u, 7, 1001 }), "S-1-5-21-4000000000-7-1001" },
        { MakeSid({ 0, 0, 1, 2, 3, 4 }, {}), "S-1-16909060" },
        { MakeSid({ 0, 1, 0, 0, 0, 0 }, { 9 }), "S-1-0x000100000000-9" },
    };
    // Covers an empty sub-authority list, a sub-authority above the signed 32-bit range and an
    // authority too large for decimal form.
    for (const Case& c : cases)
        EXPECT_EQ(SidToText(c.sid), c.text);
}

TEST(SidTest, BufferMustHoldTwentyEightPlusTwelvePerSubAuthority)
{
    Sid sid = MakeSid({ 0, 0, 0, 0, 0, 22 }, { 1, 1000 });
    // Two sub-authorities need 28 + 12 * 2 = 52 bytes, although the text itself is far shorter.
    std::vector<char> buffer(28 + 12 * 2);
    EXPECT_TRUE(SidToText(sid, buffer.data(), buffer.size()));
    EXPECT_STREQ(buffer.data(), "S-1-22-1-1000");
    // One byte under the worst-case size fails even though the real text would fit.
    EXPECT_FALSE(SidToText(sid, buffer.data(), buffer.size() - 1));

    Sid invalid = sid;
    // Revision 2 makes the Sid invalid whatever the buffer size.
    invalid.revision = 2;
    EXPECT_FALSE(SidToText(invalid, buffer.data(), buffer.size()));
}

TEST(SidTest, OnlyTheExactFormOfALocalUserPasses)
{
    struct Case {
        const char* text;
        bool user;
    } cases[] = {
        { "S-1-22-1-1000", true },
        { "S-1-22-1-0", true },
        { "S-1-22-2-1000", false },
        { "S-1-1-0", false },
        { "S-1-22-1-", false },
        { "S-1-22-1-01000", false },
        { "S-1-22-1-1000/../..", false },
        { "S-1-22-1-1000-5", false },
        { "S-1-22-1-99999999999", false },
        { "s-1-22-1-1000", false },
        { "S-1-22-1- 1000", false },
        { "", false },
    };
    // The rejected cases include a leading zero, a number too large for 32 bits, a lowercase s,
    // extra parts, and an empty or missing number.
    for (const Case& c : cases)
        EXPECT_EQ(IsUserSidText(c.text), c.user) << c.text;
}

} // namespace
} // namespace qor
