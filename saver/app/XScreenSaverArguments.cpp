#include "saver/app/XScreenSaverArguments.h"

#include <cstdlib>

namespace qor {

namespace {

bool IsOption(std::string_view argument, std::string_view name)
{
    if (argument.starts_with("--"))
        argument.remove_prefix(2);
    else if (argument.starts_with("-"))
        argument.remove_prefix(1);
    else
        return false;
    return argument == name;
}

// A whole window id or nothing: an id with trailing junk names no window we should draw in.
uint64_t ParseWindowId(std::string_view text)
{
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty() || text.size() > 16)
        return 0;
    uint64_t value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return 0;
        value = value * uint64_t(base) + uint64_t(digit);
    }
    return value;
}

} // namespace

XScreenSaverStart ReadXScreenSaverStart(const std::vector<std::string>& arguments, std::string_view environmentWindow)
{
    using Kind = XScreenSaverStart::Kind;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (IsOption(arguments[i], "window-id")) {
            // An id that names no window still means "draw in a window": the program then ends
            // instead of opening something else.
            return { Kind::InWindow, i + 1 < arguments.size() ? ParseWindowId(arguments[i + 1]) : 0 };
        }
    }
    for (const std::string& argument : arguments) {
        if (!IsOption(argument, "root"))
            continue;
        if (environmentWindow.empty())
            return { Kind::FullScreen, 0 };
        return { Kind::InWindow, ParseWindowId(environmentWindow) };
    }
    return {};
}

std::string XScreenSaverWindowFromEnvironment()
{
    const char* value = std::getenv(std::string(kXScreenSaverWindowVariable).c_str());
    return value ? std::string(value) : std::string();
}

} // namespace qor
