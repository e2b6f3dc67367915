// Stands in for the screen saver in the system directory: records the command line it was given
// in the file that QORVANE_PROBE_RECORD names, so a test can see that it was started, and how.
#include <windows.h>

int main()
{
    wchar_t record[MAX_PATH];
    DWORD length = GetEnvironmentVariableW(L"QORVANE_PROBE_RECORD", record, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return 1;
    HANDLE file = CreateFileW(record, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    const wchar_t* line = GetCommandLineW();
    DWORD written = 0;
    WriteFile(file, line, DWORD(lstrlenW(line) * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(file);
    return 0;
}
