#pragma once

#include "platform/WindowMessages.h"

#include <cstdint>

namespace qor {

// What a key pressed in the full-screen saver does.
struct SaverKeyAction {
    enum class Kind {
        Post,          // post `message` with the parameters to the saver window
        OpenInBrowser, // open the entry on show in the user's browser, then close
        Close,         // end the screen saver
    };
    Kind kind = Kind::Close;
    uint32_t message = 0;
    platform::WPARAM wParam = 0;
    platform::LPARAM lParam = 0;
    bool beep = false; // the system's default sound first

    bool operator==(const SaverKeyAction&) const = default;
};

// The saver's key table, by virtual-key code.
SaverKeyAction SaverKeyActionFor(uint32_t virtualKey);

} // namespace qor
