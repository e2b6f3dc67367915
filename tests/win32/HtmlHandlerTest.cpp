/*
 * Tests HtmlHandlerCommand by writing a .htm association with an open command under the machine's
 * classes, then checking the argument vector built from it. TearDown deletes both keys after each
 * test.
 */
#include "platform/Shell.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace qor {
namespace {

// An association for .htm files, set for the test and removed afterwards (under the machine:
// Wine reads no per-user classes).
class HtmlHandlerTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\.htm");
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\QorvaneTestPage");
    }
    void Associate(const std::wstring& command)
    {
        const wchar_t type[] = L"QorvaneTestPage";
        // The size passed is in bytes and includes the terminating null, as REG_SZ expects.
        ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\.htm", nullptr, REG_SZ, type, sizeof type),
            ERROR_SUCCESS);
        ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\QorvaneTestPage\\shell\\open\\command", nullptr,
                      REG_SZ, command.c_str(), DWORD((command.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
    }
};

TEST_F(HtmlHandlerTest, TheCommandBecomesAnArgumentVectorWithOnePlaceForTheAddress)
{
    struct Case {
        std::wstring command;
        std::vector<std::string> expected;
    };
    // As the expectations show, a %1 argument becomes %u, a command with no placeholder gets %u
    // appended, a quoted "%1; del *" stays one literal argument, and %L is replaced by the single
    // %u.
    const Case cases[] = {
        { L"\"C:\\Program Files\\Browser\\browser.exe\" --new-window \"%1\"",
            { "C:\\Program Files\\Browser\\browser.exe", "--new-window", "%u" } },
        { L"C:\\Browser\\browser.exe -nohome", { "C:\\Browser\\browser.exe", "-nohome", "%u" } },
        { L"\"C:\\Browser\\browser.exe\" \"%1; del *\" %L", { "C:\\Browser\\browser.exe", "%1; del *", "%u" } },
    };
    for (const Case& c : cases) {
        // Each pass overwrites the values the pass before wrote.
        Associate(c.command);
        EXPECT_EQ(platform::HtmlHandlerCommand(), c.expected);
    }
}

} // namespace
} // namespace qor
