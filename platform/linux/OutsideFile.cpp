/*
 * Reads a whole regular file into a string, up to a byte limit, without following a final symbolic
 * link and without blocking on special files. The size is checked from fstat before reading and
 * checked again as bytes arrive, since the file may grow in between. On any failure the error is
 * set and the text is emptied, so a caller never sees part of a file.
 */
#include "platform/OutsideFile.h"

#include "platform/linux/UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qor::platform {

OutsideFileRead ReadOutsideFile(const std::string& path, size_t limit)
{
    OutsideFileRead result;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer, forever.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
    if (!fd) {
        result.error = OutsideFileError::CannotOpen;
        return result;
    }
    struct stat facts {};
    if (::fstat(fd.get(), &facts) != 0) {
        result.error = OutsideFileError::ReadFailed;
        return result;
    }
    if (!S_ISREG(facts.st_mode)) {
        result.error = OutsideFileError::NotPlainFile;
        return result;
    }
    // A file of exactly limit bytes passes; one of limit + 1 bytes is refused before any read.
    if (facts.st_size < 0 || static_cast<unsigned long long>(facts.st_size) > limit) {
        result.error = OutsideFileError::TooLarge;
        return result;
    }
    result.text.reserve(static_cast<size_t>(facts.st_size));
    char buffer[16384];
    for (;;) {
        ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            result.error = OutsideFileError::ReadFailed;
            break;
        }
        if (got == 0)
            break;
        // Written as a subtraction so the check cannot overflow, since text.size() never exceeds
        // limit at this point.
        if (static_cast<size_t>(got) > limit - result.text.size()) {
            result.error = OutsideFileError::TooLarge;
            break;
        }
        result.text.append(buffer, static_cast<size_t>(got));
    }
    if (!result.ok())
        result.text.clear();
    return result;
}

} // namespace qor::platform
