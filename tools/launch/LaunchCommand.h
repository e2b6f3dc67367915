#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qor::launch {

// The file name of the screen saver program, installed beside the launcher.
constexpr std::string_view kScreenSaverProgram = "Qorvane";

// The command that opens the screen saver's configuration: the program in the launcher's own
// folder, with no arguments. Empty when the launcher's path has no folder.
std::vector<std::string> ConfigurationCommand(std::string_view launcherPath);

} // namespace qor::launch
