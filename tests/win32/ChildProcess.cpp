#include "tests/win32/ChildProcess.h"

#include "platform/win32/CommandLine.h"
#include "platform/win32/WideText.h"

#include <algorithm>
#include <windows.h>

namespace qor::testing {

namespace {

struct Handle {
    HANDLE h = nullptr;
    ~Handle()
    {
        if (h)
            CloseHandle(h);
    }
    void Close()
    {
        if (h)
            CloseHandle(h);
        h = nullptr;
    }
};

} // namespace

ChildResult RunChild(const std::vector<std::string>& argv, const std::string& input, std::chrono::milliseconds timeout)
{
    ChildResult result;
    SECURITY_ATTRIBUTES inherit { sizeof inherit, nullptr, TRUE };
    Handle outRead, outWrite, inRead, inWrite;
    if (!CreatePipe(&outRead.h, &outWrite.h, &inherit, 1 << 16) || !CreatePipe(&inRead.h, &inWrite.h, &inherit, 1 << 16))
        return result;
    SetHandleInformation(outRead.h, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(inWrite.h, HANDLE_FLAG_INHERIT, 0);

    std::vector<std::wstring> wide;
    for (const std::string& argument : argv)
        wide.push_back(platform::win32::WideFromUtf8(argument));
    std::wstring commandLine = platform::win32::QuoteCommandLine(wide);
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inRead.h;
    startup.hStdOutput = outWrite.h;
    startup.hStdError = outWrite.h;
    PROCESS_INFORMATION process {};
    if (!CreateProcessW(wide[0].c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
            &process))
        return result;
    Handle processHandle { process.hProcess };
    CloseHandle(process.hThread);
    outWrite.Close();
    inRead.Close();

    DWORD written = 0;
    if (!input.empty())
        WriteFile(inWrite.h, input.data(), DWORD(input.size()), &written, nullptr);
    inWrite.Close();

    // Read while the program runs, and what is left once it ended: a process it started (Wine
    // starts its desktop on demand) may inherit the pipe and keep it open long after.
    std::string collected;
    auto drain = [&] {
        DWORD available = 0;
        while (PeekNamedPipe(outRead.h, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
            char buffer[4096];
            DWORD read = 0;
            if (!ReadFile(outRead.h, buffer, std::min<DWORD>(available, sizeof buffer), &read, nullptr) || read == 0)
                break;
            collected.append(buffer, read);
        }
    };
    auto deadline = std::chrono::steady_clock::now() + timeout;
    DWORD waited = WAIT_TIMEOUT;
    while (waited == WAIT_TIMEOUT && std::chrono::steady_clock::now() < deadline) {
        drain();
        waited = WaitForSingleObject(processHandle.h, 10);
    }
    if (waited != WAIT_OBJECT_0) {
        TerminateProcess(processHandle.h, 1);
        return result;
    }
    drain();
    DWORD code = 0;
    GetExitCodeProcess(processHandle.h, &code);
    result.exitCode = int(code);
    for (char c : collected) {
        if (c != '\r')
            result.out.push_back(c);
    }
    return result;
}

std::string BuildPath(const std::string& unixPath)
{
    std::string path = "Z:" + unixPath;
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
    return path;
}

} // namespace qor::testing
