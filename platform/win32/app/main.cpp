#include "platform/Processes.h"
#include "platform/win32/app/WindowsSaver.h"

// Qorvane.scr: Windows starts it with /s, /p <HWND>, /c or /c:<HWND>, or without arguments.
int main(int argc, char** argv)
{
    return qor::platform::win32::RunWindowsSaver(qor::platform::ProgramArguments(argc, argv));
}
