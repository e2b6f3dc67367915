#include "tools/launch/LaunchCommand.h"

#include <filesystem>

namespace qor::launch {

std::vector<std::string> ConfigurationCommand(std::string_view launcherPath)
{
    std::filesystem::path folder = std::filesystem::path(launcherPath).parent_path();
    if (folder.empty())
        return {};
    return { (folder / kScreenSaverProgram).string() };
}

} // namespace qor::launch
