#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qor::platform {

// Why a file from outside (a list, a configuration, a message) was not read.
enum class OutsideFileError {
    None,
    CannotOpen,   // missing, unreadable, or a link (links are not followed)
    NotPlainFile, // a folder, a pipe or a device: nothing that has a length to read
    TooLarge,     // more than the caller's limit
    ReadFailed,
};

struct OutsideFileRead {
    OutsideFileError error = OutsideFileError::None;
    std::string text;

    bool ok() const { return error == OutsideFileError::None; }
};

// Reads a whole plain file of at most `limit` bytes without ever blocking: the file is opened
// without waiting (a pipe with no writer cannot hold the caller) and without following a link in
// its last component, and its kind is checked on the open handle, so a file swapped after a check
// cannot slip through. A file that grows past the limit while it is read is refused too.
OutsideFileRead ReadOutsideFile(const std::string& path, size_t limit);

// A short English reason for a log line or an error message ("it is not a plain file").
std::string_view OutsideFileErrorText(OutsideFileError error);

} // namespace qor::platform
