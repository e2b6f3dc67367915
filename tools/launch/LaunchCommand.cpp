/*
 * Builds the command that opens the configuration: kScreenSaverProgram in the launcher's folder,
 * or an empty command when the path is a bare file name.
 */
#include "tools/launch/LaunchCommand.h"

#include "platform/Utf8Path.h"

#include <filesystem>

namespace qor::launch {

std::vector<std::string> ConfigurationCommand(std::string_view launcherPath)
{
    std::filesystem::path folder = platform::PathFromUtf8(launcherPath).parent_path();
    if (folder.empty())
        return {};
    return { platform::Utf8FromPath(folder / kScreenSaverProgram) };
}

} // namespace qor::launch
