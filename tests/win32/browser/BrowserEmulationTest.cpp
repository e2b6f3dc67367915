/*
 * Checks that asking for the modern document mode writes the DWORD 11001 under the program's name
 * in the current user's browser-emulation key, that asking again leaves the value as it is, and
 * that an empty program name is refused.
 */
#include "platform/win32/browser/BrowserEmulation.h"

#include "platform/win32/WideText.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace qor::platform::win32 {
namespace {

// The value as the engine reads it, straight from the system's registry.
DWORD ReadBack(const wchar_t* program)
{
    // Any failed read, including a missing value, gives 0, so a test expecting 11001 fails instead
    // of reading leftover memory.
    DWORD value = 0;
    DWORD size = sizeof value;
    const std::wstring key = WideFromUtf8(kBrowserEmulationKey);
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), program, RRF_RT_REG_DWORD, nullptr, &value, &size)
        != ERROR_SUCCESS)
        return 0;
    return value;
}

TEST(BrowserEmulationTest, TheSaverAsksForTheNewestStandardsModeUnderTheUsersKey)
{
    std::unique_ptr<Registry> registry = CreateSystemRegistry();
    ASSERT_TRUE(registry);
    ASSERT_TRUE(RequestModernDocumentMode(*registry, "Qorvane.scr"));
    EXPECT_EQ(ReadBack(L"Qorvane.scr"), 11001u);
    // Asking again changes nothing.
    ASSERT_TRUE(RequestModernDocumentMode(*registry, "Qorvane.scr"));
    EXPECT_EQ(ReadBack(L"Qorvane.scr"), 11001u);
    // An empty program name is refused rather than written as a value with no name.
    EXPECT_FALSE(RequestModernDocumentMode(*registry, ""));
}

} // namespace
} // namespace qor::platform::win32
