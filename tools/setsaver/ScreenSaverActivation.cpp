#include "tools/setsaver/ScreenSaverActivation.h"

#include "tools/setsaver/XScreenSaverFile.h"

#include "platform/OutsideFile.h"
#include "platform/Utf8Path.h"

#include <fstream>
#include <system_error>

namespace qor::setsaver {

namespace fs = std::filesystem;

std::filesystem::path ScreenSaverPathBeside(std::string_view toolPath)
{
    return platform::PathFromUtf8(toolPath).parent_path() / kScreenSaverProgram;
}

bool WriteDesktopValues(platform::Registry& registry, std::string_view programPath)
{
    // A fresh user has no desktop key yet: creating it is what makes the values stick.
    platform::OpenKeyResult desktop = registry.CreateKey(platform::RegRoot::CurrentUser, kDesktopKey);
    if (!desktop.key)
        return false;
    bool active = desktop.key->SetValue("ScreenSaveActive", platform::MakeStringValue("1")) == platform::RegError::Success;
    bool named = desktop.key->SetValue("SCRNSAVE.EXE", platform::MakeStringValue(programPath)) == platform::RegError::Success;
    return active && named;
}

FileOutcome SelectInXScreenSaverSettings(const std::filesystem::path& file, std::string_view programPath)
{
    std::error_code error;
    // A settings file kept elsewhere and linked in stays linked: its target is edited.
    fs::path target = file;
    if (fs::symlink_status(file, error).type() == fs::file_type::symlink) {
        target = fs::weakly_canonical(file, error);
        if (error)
            return FileOutcome::Failed;
    }

    std::string before;
    bool existed = fs::exists(target, error);
    if (existed) {
        // A pipe or a huge file in its place must neither hold nor swamp the tool.
        platform::OutsideFileRead read = platform::ReadOutsideFile(platform::Utf8FromPath(target), kMaxSettingsFileBytes);
        if (!read.ok())
            return FileOutcome::Failed;
        before = std::move(read.text);
    }

    XScreenSaverFile settings(before);
    settings.SelectProgram(programPath);
    std::string after = settings.Text();
    if (existed && after == before)
        return FileOutcome::Unchanged;

    // Replaced through a temporary file, so xscreensaver never reads half a file.
    fs::path temporary = target;
    temporary += ".qorvane-new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << after;
        out.flush();
        if (!out) {
            fs::remove(temporary, error);
            return FileOutcome::Failed;
        }
    }
    if (existed)
        fs::permissions(temporary, fs::status(target, error).permissions(), error);
    fs::rename(temporary, target, error);
    if (error) {
        fs::remove(temporary, error);
        return FileOutcome::Failed;
    }
    return FileOutcome::Written;
}

} // namespace qor::setsaver
