/*
 * Maps the window-system calls onto Win32: top-level windows are found by exact title with
 * FindWindowW, and display windows are made by WinDisplayWindow, either full screen or as a child
 * of a host given by its numeric id.
 */
#include "platform/win32/gui/WinWindowSystem.h"

#include "platform/win32/WideText.h"
#include "platform/win32/gui/WinDisplayWindow.h"

#include <windows.h>

namespace qor::platform::win32 {

namespace {

// The title is converted to UTF-16 and matched against any top-level window, whichever process
// owns it.
HWND FindTopLevel(std::string_view title)
{
    std::wstring wide = WideFromUtf8(title);
    return FindWindowW(nullptr, wide.c_str());
}

} // namespace

std::unique_ptr<DisplayWindow> WinWindowSystem::CreateSaverWindow(std::string_view title, MessageTarget& target)
{
    return WinDisplayWindow::CreateFullScreen(title, target);
}

std::unique_ptr<DisplayWindow> WinWindowSystem::CreateChildWindow(uint64_t parentId, MessageTarget& target)
{
    // A window handle's value fits in 32 bits on every Windows, 64-bit ones included.
    if (parentId == 0 || parentId > UINT32_MAX)
        return nullptr;
    // The number is turned straight into a handle; CreateChild then rejects any value that names
    // no window.
    return WinDisplayWindow::CreateChild(reinterpret_cast<HWND>(uintptr_t(parentId)), target);
}

bool WinWindowSystem::TopLevelWindowExists(std::string_view title) { return FindTopLevel(title) != nullptr; }

bool WinWindowSystem::PostToTopLevelWindow(std::string_view title, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    HWND window = FindTopLevel(title);
    // The message is posted and not sent, so this never waits on the other process; false means
    // that no window was found or that posting failed.
    return window && PostMessageW(window, message, ::WPARAM(wParam), ::LPARAM(lParam));
}

bool WinWindowSystem::BringToFront(std::string_view title)
{
    HWND window = FindTopLevel(title);
    if (!window)
        return false;
    // A minimized window is restored first, since bringing it forward would otherwise leave it
    // minimized.
    if (IsIconic(window))
        ShowWindow(window, SW_RESTORE);
    return SetForegroundWindow(window);
}

} // namespace qor::platform::win32
