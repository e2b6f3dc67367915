#include "common/elevation/Elevation.h"

#include "tests/fakes/FakeSecurity.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

TEST(ElevationTest, ElevatedStartNamesUserIdentifierAndPageAfterSaving)
{
    testing::FakeSecurity security;
    std::vector<std::string> order;
    std::vector<std::string> started;
    bool ok = RunElevated(security, "Page3", [&] { order.push_back("save"); },
        [&](const std::vector<std::string>& args) {
            order.push_back("start");
            started = args;
            return true;
        });
    EXPECT_TRUE(ok);
    EXPECT_EQ(order, (std::vector<std::string> { "save", "start" }));
    EXPECT_EQ(started, (std::vector<std::string> { "/e", "HOST\\ann", "S-1-22-1-1000", "Page3" }));
}

TEST(ElevationTest, UnknownUserStillAsksWithAnEmptyIdentifier)
{
    testing::FakeSecurity security;
    security.userName = "HOST\\ghost";
    std::vector<std::string> started;
    bool ok = RunElevated(security, "Page1", [] { }, [&](const std::vector<std::string>& args) {
        started = args;
        return false; // declined
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(started, (std::vector<std::string> { "/e", "HOST\\ghost", "", "Page1" }));
}

TEST(ElevationTest, PassedIdentifierMustNameAnExistingUser)
{
    testing::FakeSecurity security;
    EXPECT_EQ(CheckPassedSid(security, "S-1-22-1-1000"), "S-1-22-1-1000");
    EXPECT_EQ(CheckPassedSid(security, "S-1-22-1-1001"), "") << "well formed, but nobody has it";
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
