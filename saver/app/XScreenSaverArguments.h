#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

// How xscreensaver (and programs that follow its conventions) asks a display mode to draw:
// "-root" with the window named in XSCREENSAVER_WINDOW, or "-window-id ID". Input is then the
// daemon's business, not the display mode's.
struct XScreenSaverStart {
    enum class Kind {
        None,       // not an xscreensaver start: the ordinary command line applies
        InWindow,   // show the display in the window `windowId` (0: a malformed id, nothing to show)
        FullScreen, // "-root" with no window named: show the display over the whole screen
    };
    Kind kind = Kind::None;
    uint64_t windowId = 0;
};

constexpr std::string_view kXScreenSaverWindowVariable = "XSCREENSAVER_WINDOW";

// `environmentWindow` is the value of XSCREENSAVER_WINDOW, empty when it is not set. Window ids
// are decimal, or hexadecimal after "0x". Options are taken with one dash or two.
XScreenSaverStart ReadXScreenSaverStart(const std::vector<std::string>& arguments, std::string_view environmentWindow);

// The value of XSCREENSAVER_WINDOW in this process's environment, empty when not set.
std::string XScreenSaverWindowFromEnvironment();

} // namespace qor
