/*
 * Maps a read failure of an outside file to a short English reason for log lines and messages.
 */
#include "platform/OutsideFile.h"

namespace qor::platform {

std::string_view OutsideFileErrorText(OutsideFileError error)
{
    switch (error) {
    case OutsideFileError::None:
        return "it was read";
    case OutsideFileError::CannotOpen:
        return "it cannot be opened";
    case OutsideFileError::NotPlainFile:
        return "it is not a plain file";
    case OutsideFileError::TooLarge:
        return "it is larger than allowed";
    case OutsideFileError::ReadFailed:
        return "it cannot be read";
    }
    // A value outside the enumerators, such as one cast from an integer, reads as a plain read
    // failure.
    return "it cannot be read";
}

} // namespace qor::platform
