#include "platform/win32/app/WindowsSaver.h"

#include "platform/Registry.h"
#include "platform/win32/GetRightLink.h"
#include "platform/win32/OleApartment.h"
#include "platform/win32/WinEventLoop.h"
#include "platform/win32/app/SheetOwner.h"
#include "platform/win32/config/WinDialogs.h"
#include "platform/win32/gui/WinWindowSystem.h"
#include "saver/app/SaverProgram.h"

#include <memory>

namespace qor::platform::win32 {

int RunWindowsSaver(const std::vector<std::string>& arguments)
{
    // For the program's life: the browser control and the sheet's shell dialogs run in it.
    OleApartment ole;
    HWND owner = reinterpret_cast<HWND>(uintptr_t(SheetOwnerFromArguments(arguments)));

    std::unique_ptr<Registry> registry = CreateSystemRegistry();
    WinEventLoop loop;
    WinWindowSystem windows;
    SaverPlatform services {
        .registry = *registry,
        .loop = loop,
        .windows = windows,
        .makeDialogs = [owner] { return std::make_unique<WinDialogs>(owner); },
        .monitorCount = [] { return WinDialogs().MonitorCount(); },
        // GetRight's DDE service has no port or secret: those settings serve the aria2 link of other
        // systems.
        .makeDownloadManagerLink = [](uint16_t, const std::string&) -> std::unique_ptr<DownloadManagerLink> {
            return std::make_unique<GetRightLink>();
        },
    };
    return RunSaverProgram(arguments, services);
}

} // namespace qor::platform::win32
