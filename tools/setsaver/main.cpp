#include "platform/Processes.h"
#include "platform/linux/FileRegistry.h"
#include "tools/setsaver/ScreenSaverActivation.h"

#include <cstdlib>
#include <iostream>

using namespace qor;

// Makes the screen saver installed beside this tool the current user's active screen saver. The
// arguments are ignored and the exit code is 0 whatever happens; a step that fails says so on
// standard error and the others still run.
int main()
{
    std::string program = setsaver::ScreenSaverPathBeside(platform::CurrentExecutablePath()).string();

    platform::FileRegistry registry(platform::FileRegistry::RootsFromEnvironment());
    if (!setsaver::WriteDesktopValues(registry, program))
        std::cerr << "setqor: could not write the desktop's screen saver values\n";

    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        std::cerr << "setqor: HOME is not set; xscreensaver's settings were left alone\n";
        return 0;
    }
    std::filesystem::path file = std::filesystem::path(home) / ".xscreensaver";
    if (setsaver::SelectInXScreenSaverSettings(file, program) == setsaver::FileOutcome::Failed)
        std::cerr << "setqor: could not update " << file.string() << '\n';
    return 0;
}
