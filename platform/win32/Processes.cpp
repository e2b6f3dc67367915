#include "platform/Processes.h"

#include "platform/win32/CommandLine.h"
#include "platform/win32/ModuleFile.h"
#include "platform/win32/WideText.h"

#include <windows.h>
#include <shellapi.h>

namespace qor::platform {

namespace {

// Starts the program; ERROR_SUCCESS and its handles, or the system's error number.
DWORD Launch(const std::vector<std::string>& argv, PROCESS_INFORMATION& process)
{
    if (argv.empty() || argv[0].empty())
        return ERROR_INVALID_PARAMETER;
    std::vector<std::wstring> wide;
    for (const std::string& argument : argv)
        wide.push_back(win32::WideFromUtf8(argument));
    // The program is named apart from the command line, so no part of an argument can choose it;
    // a bare name is looked up as the system looks up programs.
    std::wstring program = wide[0];
    if (program.find_first_of(L"\\/:") == std::wstring::npos) {
        wchar_t found[MAX_PATH];
        DWORD length = SearchPathW(nullptr, program.c_str(), L".exe", MAX_PATH, found, nullptr);
        if (length == 0 || length >= MAX_PATH)
            return ERROR_FILE_NOT_FOUND;
        program.assign(found, length);
    }
    std::wstring commandLine = win32::QuoteCommandLine(wide);

    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_NEW_PROCESS_GROUP,
            nullptr, nullptr, &startup, &process))
        return GetLastError();
    CloseHandle(process.hThread);
    return ERROR_SUCCESS;
}

} // namespace

StartResult StartDetached(const std::vector<std::string>& argv)
{
    StartResult result;
    PROCESS_INFORMATION process {};
    if (DWORD error = Launch(argv, process); error != ERROR_SUCCESS) {
        result.error = int(error);
        return result;
    }
    CloseHandle(process.hProcess);
    result.started = true;
    result.processId = process.dwProcessId;
    return result;
}

RunResult RunAndWait(const std::vector<std::string>& argv)
{
    RunResult result;
    PROCESS_INFORMATION process {};
    if (DWORD error = Launch(argv, process); error != ERROR_SUCCESS) {
        result.error = int(error);
        return result;
    }
    result.started = true;
    DWORD code = 0;
    if (WaitForSingleObject(process.hProcess, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(process.hProcess, &code))
        result.exitCode = int(code);
    CloseHandle(process.hProcess);
    return result;
}

std::vector<std::string> ProgramArguments(int, char**)
{
    // The command line as it was given, not as the code page could show it.
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; wide && i < count; ++i)
        arguments.push_back(win32::Utf8FromWide(wide[i]));
    if (wide)
        LocalFree(wide);
    return arguments;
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
