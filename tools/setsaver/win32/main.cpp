#include "platform/Registry.h"
#include "platform/win32/SystemDirectory.h"
#include "tools/setsaver/ScreenSaverActivation.h"

using namespace qor;

// Makes the screen saver installed in the system directory the current user's active screen
// saver. The arguments are ignored and the exit code is 0 whatever happens; every step runs even
// when the one before it failed.
int main()
{
    std::string program = platform::win32::InstalledScreenSaverPath();
    if (program.empty())
        return 0;
    std::unique_ptr<platform::Registry> registry = platform::CreateSystemRegistry();
    setsaver::WriteDesktopValues(*registry, program);
    platform::win32::AnnounceScreenSaver(program);
    return 0;
}
