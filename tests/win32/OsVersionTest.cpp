#include "platform/OsVersion.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace qor::platform {
namespace {

TEST(OsVersionTest, ReportsTheSystemsFamilyAndMajorVersion)
{
    // Wine, like every system the tests run on, is of the NT family.
    OSVERSIONINFOA expected {};
    expected.dwOSVersionInfoSize = sizeof expected;
    ASSERT_TRUE(GetVersionExA(&expected));
    ASSERT_EQ(expected.dwPlatformId, DWORD(VER_PLATFORM_WIN32_NT));

    OsVersion version = CurrentOsVersion();
    EXPECT_FALSE(version.win9xFamily);
    EXPECT_EQ(version.major, expected.dwMajorVersion);
    EXPECT_GE(version.major, 5u) << "the family with the workstation lock";
}

} // namespace
} // namespace qor::platform
