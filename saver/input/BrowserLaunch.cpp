/*
 * Turns a display-list location into a browser start. BrowserAddress refuses or converts the
 * location, BrowserCommandLine places it in the handler's argument vector, and LaunchWMIBrowser
 * runs these in that order before handing the vector to the launcher's start function. The
 * handler's command is asked for afresh on every launch; nothing is kept between calls.
 */
#include "saver/input/BrowserLaunch.h"

#include "platform/ProgramFiles.h"
#include "common/trace/DebugLog.h"

namespace qor {

namespace {

constexpr std::string_view kAddressField = "%u";

// The handler's command, found the way GetBrowserPath reports it.
std::vector<std::string> BrowserCommand(const BrowserLauncher& launcher)
{
    DebugLog("Inside GetBrowserPath");
    return launcher.handlerCommand ? launcher.handlerCommand() : std::vector<std::string>();
}

} // namespace

std::optional<std::string> BrowserAddress(const std::string& location)
{
    if (location.starts_with("-"))
        return std::nullopt;
    if (location.starts_with("/"))
        return platform::FileUrlFromPath(location);
    return location;
}

std::vector<std::string> BrowserCommandLine(const std::vector<std::string>& handlerCommand, const std::string& address)
{
    std::vector<std::string> argv;
    // With no handler there is no program to run, so the empty vector makes LaunchWMIBrowser give
    // up instead of running the address itself.
    if (handlerCommand.empty())
        return argv;
    // Each argument holding %u takes the address, only its first %u replaced; when none holds it,
    // the address goes last, so {"browser"} and "x" give {"browser", "x"}.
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
    std::vector<std::string> command = BrowserCommand(launcher);
    // The first argument of the handler's command is the program itself.
    return command.empty() ? std::string() : command.front();
}

int LaunchWMIBrowser(const std::string& address, const BrowserLauncher& launcher)
{
    DebugLog("LaunchWMIBrowser strURL -> %s", address.c_str());
    std::vector<std::string> command = BrowserCommand(launcher);
    DebugLog("\tGetBrowserPath = %s", command.empty() ? "" : command.front().c_str());
    // Lists arrive by remote update: the location is untrusted and never becomes an option.
    std::optional<std::string> safe = BrowserAddress(address);
    if (!safe) {
        DebugLog("\tthe address is not opened: it would be taken for an option");
        return 0;
    }
    std::vector<std::string> argv = BrowserCommandLine(command, *safe);
    // A missing start function counts like a missing handler: 0, nothing started.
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
