/*
 * Locates a file shipped with the program and makes file URLs from paths. ProgramFilePath returns
 * the first regular file found among three folders, made absolute and normalized, or an empty
 * string when none of them holds it.
 */
#include "platform/ProgramFiles.h"

#include "platform/PercentEncoding.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace qor::platform {

namespace fs = std::filesystem;

namespace {

fs::path ExecutableDirectory()
{
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : self.parent_path();
}

} // namespace

std::string ProgramFilePath(std::string_view fileName)
{
    std::array<fs::path, 3> candidates;
    if (const char* dataDir = std::getenv("QORVANE_DATA_DIR"); dataDir && *dataDir)
        candidates[0] = dataDir;
    // A binary in /opt/q/bin looks in /opt/q/share/qorvane; an unreadable link, like an unset or
    // empty variable above, leaves its slot empty, and empty slots are skipped.
    if (fs::path exeDir = ExecutableDirectory(); !exeDir.empty())
        candidates[1] = exeDir.parent_path() / "share" / "qorvane";
    // A build that is run where it was built finds its files in the source tree.
    candidates[2] = QORVANE_SOURCE_RESOURCE_DIR;

    for (const fs::path& dir : candidates) {
        if (dir.empty())
            continue;
        std::error_code error;
        fs::path file = dir / fs::path(fileName);
        if (fs::is_regular_file(file, error))
            return fs::absolute(file, error).lexically_normal().string();
    }
    return {};
}

std::string FileUrlFromPath(std::string_view path)
{
    std::string url = "file://";
    AppendPercentEncodedPath(url, path);
    return url;
}

} // namespace qor::platform
