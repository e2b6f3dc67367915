/*
 * Builds the argument list of the program that opens .htm files from the system's file
 * associations, with environment variables expanded and the file's argument marked as "%u".
 */
#include "platform/Shell.h"

#include "platform/win32/WideText.h"

#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <cwchar>

namespace qor::platform {

std::vector<std::string> HtmlHandlerCommand()
{
    // The command that opens .htm files, as Explorer would run it; a longer one asks for more room.
    DWORD size = 1024;
    std::wstring command(size, L'\0');
    HRESULT result = AssocQueryStringW(ASSOCF_NOTRUNCATE, ASSOCSTR_COMMAND, L".htm", L"open", command.data(), &size);
    // On too small a buffer the call puts the needed length in size; the second call gets that
    // much room.
    if ((result == E_POINTER || result == HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER)) && size > command.size()) {
        command.assign(size, L'\0');
        result = AssocQueryStringW(ASSOCF_NOTRUNCATE, ASSOCSTR_COMMAND, L".htm", L"open", command.data(), &size);
    }
    if (FAILED(result))
        return {};
    // The buffer holds the text and then zeros; this keeps only the text.
    command.resize(wcsnlen(command.c_str(), command.size()));

    // The first call only measures, and the size it returns counts the terminating zero.
    DWORD expandedSize = ExpandEnvironmentStringsW(command.c_str(), nullptr, 0);
    std::wstring expanded(expandedSize, L'\0');
    if (expandedSize == 0 || ExpandEnvironmentStringsW(command.c_str(), expanded.data(), expandedSize) == 0)
        return {};
    expanded.resize(wcsnlen(expanded.c_str(), expanded.size()));

    // Split as the started program will read it; the file's place ("%1", "%L") takes the address.
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(expanded.c_str(), &count);
    if (!arguments)
        return {};
    std::vector<std::string> argv;
    bool placed = false;
    for (int i = 0; i < count; ++i) {
        std::wstring argument = arguments[i];
        // Only arguments after the program name are checked, so C:\x.exe -nohome "%1" gives
        // C:\x.exe, -nohome, %u.
        if (i > 0 && (argument == L"%1" || argument == L"%L" || argument == L"%l")) {
            argv.push_back("%u");
            placed = true;
        } else {
            argv.push_back(win32::Utf8FromWide(argument));
        }
    }
    LocalFree(arguments);
    if (argv.empty() || argv[0].empty())
        return {};
    if (!placed)
        argv.push_back("%u");
    return argv;
}

} // namespace qor::platform
