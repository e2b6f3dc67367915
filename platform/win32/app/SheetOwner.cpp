/*
 * Reads the first argument as "/c:" or "-c:", either case of c, followed by at least one decimal
 * digit, and returns that number, otherwise 0.
 */
#include "platform/win32/app/SheetOwner.h"

namespace qor::platform::win32 {

uint32_t SheetOwnerFromArguments(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return 0;
    const std::string& first = arguments.front();
    if (first.size() < 4 || (first[0] != '/' && first[0] != '-') || (first[1] != 'c' && first[1] != 'C')
        || first[2] != ':')
        return 0;
    uint64_t value = 0;
    for (size_t i = 3; i < first.size(); ++i) {
        if (first[i] < '0' || first[i] > '9')
            return 0;
        value = value * 10 + uint64_t(first[i] - '0');
        // Checked after each digit, so "/c:4294967296" gives 0 rather than a truncated value.
        if (value > UINT32_MAX)
            return 0;
    }
    return uint32_t(value);
}

} // namespace qor::platform::win32
