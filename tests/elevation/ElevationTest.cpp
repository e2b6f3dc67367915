/*
 * Tests the elevation helpers against a fake security object. RunElevated must call the save
 * callback before any elevated start, then start elevated once with "/e", the user name, that
 * user's identifier and the page. A user with no identifier still gets a start, with an empty
 * identifier. CheckPassedSid returns the text only for a well-formed identifier of an existing
 * user, and IsAdmin follows the fake's admin flag.
 */
#include "common/elevation/Elevation.h"

#include "tests/fakes/FakeSecurity.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

TEST(ElevationTest, ElevatedStartNamesUserIdentifierAndPageAfterSaving)
{
    testing::FakeSecurity security;
    size_t startsWhenSaving = 99;
    // The callback records how many elevated starts existed when it ran, so the 99 is replaced
    // only if the callback is really called.
    bool ok = RunElevated(security, "Page3", [&] { startsWhenSaving = security.elevatedStarts.size(); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(startsWhenSaving, 0u) << "saved before anything starts";
    ASSERT_EQ(security.elevatedStarts.size(), 1u);
    EXPECT_EQ(security.elevatedStarts[0], (std::vector<std::string> { "/e", "HOST\\ann", "S-1-22-1-1000", "Page3" }));
}

TEST(ElevationTest, UnknownUserStillAsksWithAnEmptyIdentifier)
{
    testing::FakeSecurity security;
    security.userName = "HOST\\ghost";
    security.elevationStarts = false; // declined
    // A declined elevation makes RunElevated return false, even though the start was still
    // attempted once.
    bool ok = RunElevated(security, "Page1", [] { });
    EXPECT_FALSE(ok);
    ASSERT_EQ(security.elevatedStarts.size(), 1u);
    EXPECT_EQ(security.elevatedStarts[0], (std::vector<std::string> { "/e", "HOST\\ghost", "", "Page1" }));
}

TEST(ElevationTest, PassedIdentifierMustNameAnExistingUser)
{
    testing::FakeSecurity security;
    EXPECT_EQ(CheckPassedSid(security, "S-1-22-1-1000"), "S-1-22-1-1000");
    EXPECT_EQ(CheckPassedSid(security, "S-1-22-1-1001"), "") << "well formed, but nobody has it";
    // Text with path parts after or before a valid identifier is rejected outright rather than
    // trimmed.
    EXPECT_EQ(CheckPassedSid(security, "S-1-22-1-1000/../../etc"), "");
    EXPECT_EQ(CheckPassedSid(security, "../S-1-22-1-1000"), "");
}

TEST(ElevationTest, OnlyAnElevatedProcessIsAdministrator)
{
    testing::FakeSecurity security;
    EXPECT_FALSE(IsAdmin(security));
    security.admin = true;
    EXPECT_TRUE(IsAdmin(security));
}

} // namespace
} // namespace qor
