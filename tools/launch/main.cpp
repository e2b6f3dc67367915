#include "platform/Processes.h"
#include "tools/launch/LaunchCommand.h"

// Opens the screen saver's configuration and ends at once; the exit code is 0 whatever happens,
// and the arguments are ignored.
int main()
{
    std::vector<std::string> command = qor::launch::ConfigurationCommand(qor::platform::CurrentExecutablePath());
    if (!command.empty())
        qor::platform::StartDetached(command);
    return 0;
}
