#include "platform/Processes.h"
#include "platform/Registry.h"
#include "platform/win32/GetRightLink.h"
#include "platform/win32/WinEventLoop.h"
#include "platform/win32/app/SheetOwner.h"
#include "platform/win32/config/WinDialogs.h"
#include "platform/win32/gui/WinWindowSystem.h"
#include "saver/app/SaverProgram.h"

#include <objbase.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The thread's OLE apartment for the program's life: the browser control and the sheet's shell
// dialogs (folders, files) run in it.
class ComApartment {
public:
    ComApartment() : m_ready(SUCCEEDED(OleInitialize(nullptr))) {}
    ~ComApartment()
    {
        if (m_ready)
            OleUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool m_ready;
};

} // namespace

// The screen saver on Windows: Win32 windows on the thread's message queue, the registry, GetRight's
// DDE service for the band's downloads, and the configuration sheet owned by the window
// "/c:<HWND>" names.
int main(int argc, char** argv)
{
    using namespace qor;
    ComApartment com;
    const std::vector<std::string> arguments = platform::ProgramArguments(argc, argv);
    HWND owner = reinterpret_cast<HWND>(uintptr_t(platform::win32::SheetOwnerFromArguments(arguments)));

    std::unique_ptr<platform::Registry> registry = platform::CreateSystemRegistry();
    platform::win32::WinEventLoop loop;
    platform::win32::WinWindowSystem windows;
    SaverPlatform services {
        .registry = *registry,
        .loop = loop,
        .windows = windows,
        .makeDialogs = [owner] { return std::make_unique<platform::win32::WinDialogs>(owner); },
        .monitorCount = [] { return platform::win32::WinDialogs().MonitorCount(); },
        // GetRight's DDE service has no port or secret: those settings serve the aria2 link of other
        // systems.
        .makeDownloadManagerLink = [](uint16_t, const std::string&) -> std::unique_ptr<platform::DownloadManagerLink> {
            return std::make_unique<platform::win32::GetRightLink>();
        },
    };
    return RunSaverProgram(arguments, services);
}
