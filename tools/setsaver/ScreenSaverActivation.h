#pragma once

#include "platform/Registry.h"

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace qor::setsaver {

constexpr std::string_view kDesktopKey = "Control Panel\\Desktop";
constexpr std::string_view kScreenSaverProgram = "Qorvane";

// The screen saver program installed beside the tool at `toolPath`.
std::filesystem::path ScreenSaverPathBeside(std::string_view toolPath);

// The desktop values that name the active screen saver and switch it on.
bool WriteDesktopValues(platform::Registry& registry, std::string_view programPath);

enum class FileOutcome { Written, Unchanged, Failed };

// Far more than any xscreensaver settings file holds.
constexpr size_t kMaxSettingsFileBytes = 4 * 1024 * 1024;

// Makes the program the selected display mode of the xscreensaver settings file at `file`,
// creating the file when missing. The file is replaced whole (a running xscreensaver notices the
// change and rereads it), and left untouched when it already says the same.
FileOutcome SelectInXScreenSaverSettings(const std::filesystem::path& file, std::string_view programPath);

} // namespace qor::setsaver
