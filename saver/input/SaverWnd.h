#pragma once

#include "platform/DisplayWindow.h"
#include "saver/display/DrawWnd.h"
#include "saver/input/BrowserLaunch.h"

#include <cstdint>
#include <string_view>

namespace qor {

// What may stand between input and the end of the screen saver: the password on exit.
class CCloseGuard {
public:
    virtual ~CCloseGuard() = default;
    virtual bool OnWin9x() const = 0;
    virtual bool PasswordVerified() const = 0;
    virtual bool CheckingPassword() const = 0;
    // On WM_CLOSE where the screen saver asks for the password itself: may the window close?
    virtual bool VerifyPassword() = 0;
    // WM_APP: shows the password dialog.
    virtual intptr_t OnPasswordRequest() = 0;
};

// The full-screen screen saver window: the display window under the input rules that end the
// screen saver or act on the display.
class CSaverWnd final : public CDrawWnd {
public:
    CSaverWnd(DisplayContext& context, BrowserLauncher launcher, CCloseGuard* guard = nullptr);

    // Creates the window over every monitor and runs the display window's creation.
    bool Create();

    intptr_t WindowProc(uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam) override;


private:
    void OnKeyDown(uint32_t virtualKey);
    void OnMouseMove();
    void OpenCurrentPage();

    BrowserLauncher m_launcher;
    CCloseGuard* m_guard;
    bool m_bMouseBaselineSet = false;
    platform::Point m_ptMouseBaseline;
};

} // namespace qor
