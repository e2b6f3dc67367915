#pragma once

#include "platform/Processes.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qor {

// How the user's browser is found and started: the desktop's program for HTML pages, started
// detached from an argument vector, so that it outlives the screen saver and no address can
// change what is run.
struct BrowserLauncher {
    std::function<std::vector<std::string>()> handlerCommand;
    platform::ProcessStarter start;
};

// What the browser is given for a display-list location: a file path becomes a file:// address;
// a location that begins with "-" is refused (nothing), since a browser would read it as an option.
std::optional<std::string> BrowserAddress(const std::string& location);

// The handler's argument vector with the address in the place the handler's command gives it,
// always as one argument of its own. Empty when there is no handler.
std::vector<std::string> BrowserCommandLine(const std::vector<std::string>& handlerCommand, const std::string& address);

// The program that opens HTML pages; empty when the desktop names none.
std::string GetBrowserPath(const BrowserLauncher& launcher);

// Opens the address in the user's browser; 1 when the browser was started, else 0.
int LaunchWMIBrowser(const std::string& address, const BrowserLauncher& launcher);

} // namespace qor
