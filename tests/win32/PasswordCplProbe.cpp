// A stand-in for the Windows 95/98/Me password library: its verification accepts only the
// window 0x1234, so a test sees the window handed through.
#include <windows.h>

extern "C" __declspec(dllexport) BOOL WINAPI VerifyScreenSavePwd(HWND window)
{
    return window == reinterpret_cast<HWND>(0x1234) ? TRUE : FALSE;
}
