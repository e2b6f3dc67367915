#include "platform/ProgramFiles.h"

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
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            url.push_back(char(c));
        } else {
            url.push_back('%');
            url.push_back(kHex[c >> 4]);
            url.push_back(kHex[c & 15]);
        }
    }
    return url;
}

} // namespace qor::platform
