#include "platform/Processes.h"

#include "platform/win32/CommandLine.h"
#include "platform/win32/ModuleFile.h"
#include "platform/win32/TextCodePage.h"
#include "platform/win32/WideText.h"

#include <windows.h>

namespace qor::platform {

StartResult StartDetached(const std::vector<std::string>& argv)
{
    StartResult result;
    if (argv.empty() || argv[0].empty()) {
        result.error = ERROR_INVALID_PARAMETER;
        return result;
    }
    std::vector<std::wstring> wide;
    for (const std::string& argument : argv)
        wide.push_back(win32::WideFromUtf8(argument));
    // The program is named apart from the command line, so no part of an argument can choose it;
    // a bare name is looked up as the system looks up programs.
    std::wstring program = wide[0];
    if (program.find_first_of(L"\\/:") == std::wstring::npos) {
        wchar_t found[MAX_PATH];
        DWORD length = SearchPathW(nullptr, program.c_str(), L".exe", MAX_PATH, found, nullptr);
        if (length == 0 || length >= MAX_PATH) {
            result.error = ERROR_FILE_NOT_FOUND;
            return result;
        }
        program.assign(found, length);
    }
    std::wstring commandLine = win32::QuoteCommandLine(wide);

    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_NEW_PROCESS_GROUP,
            nullptr, nullptr, &startup, &process)) {
        result.error = int(GetLastError());
        return result;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    result.started = true;
    result.processId = process.dwProcessId;
    return result;
}

std::string CurrentExecutablePath()
{
    return win32::Utf8FromWide(win32::ExecutableFileName());
}

uint32_t CurrentThreadId()
{
    return GetCurrentThreadId();
}

} // namespace qor::platform
