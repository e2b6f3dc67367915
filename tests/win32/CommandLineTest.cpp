#include "platform/win32/CommandLine.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

namespace qor {
namespace {

// What a started program reads back from the command line.
std::vector<std::wstring> ReadBack(const std::wstring& commandLine)
{
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(commandLine.c_str(), &count);
    std::vector<std::wstring> read;
    for (int i = 0; arguments && i < count; ++i)
        read.emplace_back(arguments[i]);
    LocalFree(arguments);
    return read;
}

TEST(CommandLineTest, EveryArgumentIsReadBackAsItWasGiven)
{
    const std::vector<std::wstring> cases[] = {
        { L"C:\\Program Files\\Qorvane\\Qorvane.scr", L"/e", L"DOMAIN\\Jo Smith", L"S-1-5-21-1-2-3-1001", L"Page1" },
        { L"prog.exe", L"say \"hello\"", L"\"", L"\\\"", L"a\\\\\"b" },
        { L"prog.exe", L"trailing\\", L"two trailing\\\\", L"C:\\dir with blanks\\" },
        { L"prog.exe", L"", L"tab\there", L"new\nline", L"&|<>^%1 ; rm -rf" },
        { L"prog.exe", L"\\\\server\\share", L"plain", L"ünïcode ✓" },
    };
    for (const std::vector<std::wstring>& arguments : cases) {
        std::wstring line = platform::win32::QuoteCommandLine(arguments);
        EXPECT_EQ(ReadBack(line), arguments) << std::string(line.begin(), line.end());
    }
}

TEST(CommandLineTest, PlainArgumentsAreNotQuoted)
{
    EXPECT_EQ(platform::win32::QuoteCommandLine({ L"QORElev.exe", L"/e", L"Page3" }), L"QORElev.exe /e Page3");
}

} // namespace
} // namespace qor
