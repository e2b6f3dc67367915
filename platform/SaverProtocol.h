#pragma once

#include "platform/WindowMessages.h"

#include <cstdint>
#include <string_view>

// What Qorvane's processes and windows say to each other: the titles by which one finds another's
// window, and the messages it posts there. Every sender and receiver takes them from here.
namespace qor {

// Window titles
constexpr std::string_view kSaverWindowTitle = "Qorvane SS";                     // the full-screen saver
constexpr std::string_view kSheetWindowTitle = "Qorvane Screen Saver";           // the configuration sheet
constexpr std::string_view kControlWindowTitle = "Qorvane Screen Saver Control"; // the control panel's host
// The parent window of a preview that shows a full display in miniature.
constexpr std::string_view kMiniSaverWindowTitle = "MiniSaverWindow";

// Window messages (wParam, lParam as noted)
constexpr uint32_t WM_SHEET_RELOAD = platform::WM_USER + 33;      // to the sheet: settings changed; wParam 2
constexpr uint32_t WM_SCROLL_COMMAND = platform::WM_USER + 66;    // wParam the command, lParam 1 for a key
constexpr uint32_t WM_DIRSYNC_FINISHED = platform::WM_USER + 68;  // the directory synchroniser ended
constexpr uint32_t WM_RESTART_SAVER = platform::WM_USER + 79;     // restart the screen saver
constexpr uint32_t WM_DOWNLOAD_PROGRESS = platform::WM_USER + 122; // wParam bytes so far, lParam declared length
constexpr uint32_t WM_DOWNLOAD_STAGE = platform::WM_USER + 123;    // wParam 1 opening the session, 2 connecting
constexpr uint32_t WM_DOWNLOAD_COMPLETE = platform::WM_USER + 125; // wParam bytes received, lParam the status

// On X11 a message to another process is a client message of this type; its three longs are the
// message, wParam and lParam.
constexpr const char* kX11MessageAtom = "QORVANE_WINDOW_MESSAGE";

} // namespace qor
