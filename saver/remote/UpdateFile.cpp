/*
 * Reads a local update file, capped at the download size limit.
 */
#include "saver/remote/UpdateFile.h"

namespace qor {

platform::OutsideFileRead ReadUpdateFile(const std::string& path)
{
    return platform::ReadOutsideFile(path, kMaxUpdateFileBytes);
}

} // namespace qor
