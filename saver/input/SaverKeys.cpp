/*
 * Maps each virtual key to what the saver window does: most keys post a timer or scroll command
 * back to the window, space opens the entry in the browser, F2 posts a restart, and any key not
 * listed ends the screen saver.
 */
#include "saver/input/SaverKeys.h"

#include "platform/InputMessages.h"
#include "saver/display/DrawWnd.h"

namespace qor {

using namespace platform;

SaverKeyAction SaverKeyActionFor(uint32_t virtualKey)
{
    using Kind = SaverKeyAction::Kind;
    auto post = [](uint32_t message, WPARAM wParam, LPARAM lParam, bool beep = false) {
        return SaverKeyAction { Kind::Post, message, wParam, lParam, beep };
    };
    switch (virtualKey) {
    case VK_F9:
    case VK_TAB: return post(WM_TIMER, DisplayTimer::kNextEntry, 0);
    case VK_BACK: return post(WM_TIMER, DisplayTimer::kPreviousEntry, 0);
    case VK_F5: return post(WM_TIMER, DisplayTimer::kRemoteUpdate, 0);
    case VK_F6: return post(WM_SCROLL_COMMAND, 1, 0);
    case VK_F11: return post(WM_TIMER, 66, 0); // an id without a timer: the key does nothing
    case VK_F12: return post(WM_TIMER, DisplayTimer::kRefreshNow, 0);
    // Home alone beeps before it scrolls.
    case VK_HOME: return post(WM_SCROLL_COMMAND, VK_HOME, 1, true);
    case VK_END:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: return post(WM_SCROLL_COMMAND, virtualKey, 1);
    case VK_SCROLL:
    // Delete acts as Scroll Lock: both post VK_SCROLL as the command.
    case VK_DELETE: return post(WM_SCROLL_COMMAND, VK_SCROLL, 1);
    case VK_F2: return post(WM_RESTART_SAVER, 0, 0);
    case VK_SPACE: return SaverKeyAction { Kind::OpenInBrowser };
    default: return SaverKeyAction { Kind::Close };
    }
}

} // namespace qor
