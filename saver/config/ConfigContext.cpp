/*
 * Provides the dialog layouts, parsed once on first use, and the folder-part helper.
 */
#include "saver/config/ConfigContext.h"

#include "saver/resources/dialogs/DialogScript.h"

namespace qor {

const std::map<int, platform::DialogTemplate>& DialogLayouts()
{
    static const std::map<int, platform::DialogTemplate> layouts = platform::ParseDialogScript(DialogScript());
    return layouts;
}

std::string FolderOfPath(std::string_view path)
{
    // Either separator counts; a path with none gives an empty folder.
    size_t last = path.find_last_of("/\\");
    return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last));
}

} // namespace qor
