#include "platform/win32/SystemDirectory.h"

#include "platform/win32/WideText.h"

#include <windows.h>

namespace qor::platform::win32 {

namespace {

// The redirection functions exist only on 64-bit capable systems: looked up at run time.
template <typename Function>
Function KernelFunction(const char* name)
{
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (!kernel)
        return nullptr;
    // Through the generic function type, which converts to any other without a warning.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(kernel, name)));
}

using RedirectionDisable = BOOL(WINAPI*)(PVOID*);
using RedirectionRevert = BOOL(WINAPI*)(PVOID);

} // namespace

std::string SystemDirectory()
{
    wchar_t folder[MAX_PATH];
    UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return {};
    return Utf8FromWide(std::wstring_view(folder, length));
}

std::string InstalledScreenSaverPath()
{
    std::string folder = SystemDirectory();
    if (folder.empty())
        return {};
    return folder + "\\" + std::string(kScreenSaverFileName);
}

FileSystemRedirectionOff::FileSystemRedirectionOff()
{
    if (auto disable = KernelFunction<RedirectionDisable>("Wow64DisableWow64FsRedirection"))
        m_disabled = disable(&m_previous);
}

FileSystemRedirectionOff::~FileSystemRedirectionOff()
{
    if (!m_disabled)
        return;
    if (auto revert = KernelFunction<RedirectionRevert>("Wow64RevertWow64FsRedirection"))
        revert(m_previous);
}

void AnnounceScreenSaver(std::string_view path)
{
    std::wstring widePath = WideFromUtf8(path);
    // Each step runs whatever the one before it answered: a program that reads only one of these
    // places still learns the new screen saver.
    WritePrivateProfileStringW(L"boot", L"SCRNSAVE.EXE", widePath.c_str(), L"system.ini");
    SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, SPIF_UPDATEINIFILE | SPIF_SENDWININICHANGE);
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(HWND_BROADCAST, WM_WININICHANGE, 0, 0, SMTO_ABORTIFHUNG, 500, &answer);
    SendMessageTimeoutW(HWND_BROADCAST, WM_WININICHANGE, 0, reinterpret_cast<LPARAM>(L"Desktop"), SMTO_ABORTIFHUNG,
        5000, &answer);
    // Programs that handle the notification asynchronously get a moment before this one ends.
    Sleep(1000);
}

} // namespace qor::platform::win32
