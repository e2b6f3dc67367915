#include "platform/Processes.h"
#include "platform/win32/SystemDirectory.h"

// Opens the screen saver's configuration: the screen saver in the system directory, started with
// no arguments. The arguments are ignored and the exit code is 0 whatever happens.
int main()
{
    // A 32-bit launcher on 64-bit Windows must start the file in the real system directory.
    qor::platform::win32::FileSystemRedirectionOff redirection;
    std::string program = qor::platform::win32::InstalledScreenSaverPath();
    if (!program.empty())
        qor::platform::StartDetached({ program });
    return 0;
}
