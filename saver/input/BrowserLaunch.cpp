#include "saver/input/BrowserLaunch.h"

#include "saver/app/DebugLog.h"

namespace qor {

namespace {
constexpr std::string_view kAddressField = "%u";
}

std::vector<std::string> BrowserCommandLine(const std::vector<std::string>& handlerCommand, const std::string& address)
{
    std::vector<std::string> argv;
    if (handlerCommand.empty())
        return argv;
    bool placed = false;
    for (const std::string& arg : handlerCommand) {
        size_t field = arg.find(kAddressField);
        if (field == std::string::npos) {
            argv.push_back(arg);
            continue;
        }
        // Substituted after the command was split: whatever the address holds stays one argument.
        argv.push_back(arg.substr(0, field) + address + arg.substr(field + kAddressField.size()));
        placed = true;
    }
    if (!placed)
        argv.push_back(address);
    return argv;
}

std::string GetBrowserPath(const BrowserLauncher& launcher)
{
    DebugLog("Inside GetBrowserPath");
    std::vector<std::string> command = launcher.handlerCommand ? launcher.handlerCommand() : std::vector<std::string>();
    return command.empty() ? std::string() : command.front();
}

int LaunchWMIBrowser(const std::string& address, const BrowserLauncher& launcher)
{
    DebugLog("LaunchWMIBrowser strURL -> %s", address.c_str());
    std::vector<std::string> command = launcher.handlerCommand ? launcher.handlerCommand() : std::vector<std::string>();
    DebugLog("\tGetBrowserPath = %s", command.empty() ? "" : command.front().c_str());
    std::vector<std::string> argv = BrowserCommandLine(command, address);
    if (argv.empty() || !launcher.start)
        return 0;
    platform::StartResult started = launcher.start(argv);
    if (!started.started) {
        DebugLog("\tbrowser start failed, error %i", started.error);
        return 0;
    }
    return 1;
}

} // namespace qor
