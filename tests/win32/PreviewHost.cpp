// A window a preview is shown in, as the system's display settings give one. It prints its handle,
// then "child <width> <height> <process id>" once a window of another process is its child, and
// destroys its window once the file named by its argument exists, staying alive a while after so
// that only the window's end, not the process's, can end the preview.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr UINT_PTR kWatchTimer = 1;
std::wstring g_stopFile;

void CALLBACK Quit(HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(0); }

void ReportChild(HWND window)
{
    static bool reported = false;
    HWND child = GetWindow(window, GW_CHILD);
    DWORD process = 0;
    if (reported || !child || !GetWindowThreadProcessId(child, &process) || process == GetCurrentProcessId())
        return;
    RECT rect {};
    GetWindowRect(child, &rect);
    std::printf("child %ld %ld %lu\n", rect.right - rect.left, rect.bottom - rect.top, process);
    std::fflush(stdout);
    reported = true;
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && wParam == kWatchTimer)
        ReportChild(window);
    if (message == WM_TIMER && wParam == kWatchTimer
        && GetFileAttributesW(g_stopFile.c_str()) != INVALID_FILE_ATTRIBUTES) {
        KillTimer(window, kWatchTimer);
        DestroyWindow(window);
        // A thread timer outlives the window: the process ends 10 s after it.
        SetTimer(nullptr, 0, 10000, &Quit);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
        return 2;
    g_stopFile = argv[1];
    WNDCLASSEXW windowClass {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = L"QorvanePreviewHost";
    RegisterClassExW(&windowClass);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Qorvane Preview Host",
        WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 40, 40, 320, 240, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!window)
        return 1;
    std::printf("%lu\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window)));
    std::fflush(stdout);
    SetTimer(window, kWatchTimer, 100, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    return 0;
}
