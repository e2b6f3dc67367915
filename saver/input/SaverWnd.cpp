/*
 * Applies the screen saver's input rules to the full-screen display window. WindowProc lets a
 * preview, or a verified password, pass everything to default handling, routes WM_CLOSE and WM_APP
 * to the close guard, and turns keys, clicks, loss of focus and mouse movement into posted
 * WM_CLOSE or display commands. Keys go through the table of SaverKeyActionFor; the mouse needs
 * two positions before it can close the window.
 */
#include "saver/input/SaverWnd.h"

#include "platform/InputMessages.h"
#include "common/trace/DebugLog.h"
#include "saver/input/SaverKeys.h"
#include "saver/settings/SettingsRecord.h"

#include <cstdlib>

namespace qor {

using namespace platform;

CSaverWnd::CSaverWnd(DisplayContext& context, BrowserLauncher launcher, CCloseGuard* guard)
    : CDrawWnd(context)
    , m_launcher(std::move(launcher))
    , m_guard(guard)
{
}

bool CSaverWnd::Create()
{
    return Attach(Context().windows.CreateSaverWindow(kSaverWindowTitle, *this));
}

intptr_t CSaverWnd::WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    // Once the password is verified nothing here runs again, so the closing WM_CLOSE reaches
    // default handling unasked.
    if (IsPreview() || (m_guard && m_guard->PasswordVerified()))
        return DefWindowProc(message, wParam, lParam);

    if (message == WM_CLOSE) {
        // The guard is consulted only on the 95/98/Me family; returning 0 swallows the close and
        // the window stays.
        if (m_guard && m_guard->OnWin9x() && !m_guard->VerifyPassword())
            return 0;
        return DefWindowProc(message, wParam, lParam);
    }
    if (message == WM_APP)
        return m_guard ? m_guard->OnPasswordRequest() : 0;
    // While the dialog runs, input goes straight to default handling, so typing the password does
    // not post another close.
    if (m_guard && m_guard->CheckingPassword())
        return DefWindowProc(message, wParam, lParam);

    switch (message) {
    case WM_SHOWWINDOW:
        if (wParam && Window())
            Window()->SetCursorHidden(true);
        break;
    case WM_SETCURSOR:
        if (Window())
            Window()->SetCursorHidden(true);
        return 1;
    case WM_ACTIVATEAPP:
        // The window closes on losing activation unless lParam, the thread taking it, is the
        // restart thread held in the context.
        if (wParam == 0 && uint32_t(lParam) != Context().restartThreadId) {
            DebugLog("CSaverWnd: another application (%u) takes the focus - closing", unsigned(lParam));
            PostMessage(WM_CLOSE, 0, 0);
        }
        break;
    case WM_KEYDOWN:
        OnKeyDown(uint32_t(wParam));
        break;
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        DebugLog("CSaverWnd: input message 0x%x - closing", unsigned(message));
        PostMessage(WM_CLOSE, 0, 0);
        break;
    case WM_MOUSEWHEEL:
        // Sent, not posted: the wheel scrolls before anything queued behind it.
        WindowProc(WM_SCROLL_COMMAND, ScrollCommand::kWheel, LPARAM(int16_t(uint16_t(wParam >> 16))));
        break;
    case WM_MOUSEMOVE:
        OnMouseMove();
        break;
    default:
        break;
    }
    return DefWindowProc(message, wParam, lParam);
}

void CSaverWnd::OnKeyDown(uint32_t virtualKey)
{
    SaverKeyAction action = SaverKeyActionFor(virtualKey);
    switch (action.kind) {
    case SaverKeyAction::Kind::Post:
        if (action.beep && Window())
            Window()->Beep();
        PostMessage(action.message, action.wParam, action.lParam);
        break;
    case SaverKeyAction::Kind::OpenInBrowser:
        OpenCurrentPage();
        PostMessage(WM_CLOSE, 0, 0);
        break;
    case SaverKeyAction::Kind::Close:
        DebugLog("CSaverWnd: key 0x%x - closing", unsigned(virtualKey));
        PostMessage(WM_CLOSE, 0, 0);
        break;
    }
}

void CSaverWnd::OpenCurrentPage()
{
    // The family only reaches the log; the launch below is the same for both.
    int family = (m_guard && m_guard->OnWin9x()) ? 1 : 2;
    DebugLog("Handling VK_SPACE");
    DebugLog("Handling VK_SPACE iOS = %i", family);
    // Both families take the same road here: the desktop's own HTML handler, started detached.
    LaunchWMIBrowser(CurrentLocation(), m_launcher);
}

void CSaverWnd::OnMouseMove()
{
    if (Context().settings.m_bIgnoreMouse || !Window())
        return;
    Point position = Window()->CursorPos();
    // The first move only records where the cursor is; nothing closes until a second position can
    // be compared.
    if (!m_bMouseBaselineSet) {
        m_ptMouseBaseline = position;
        m_bMouseBaselineSet = true;
        return;
    }
    // Horizontal plus vertical distance must exceed 1: one pixel sideways stays open, (1,1) gives
    // 2 and closes. The baseline is cleared so any later move starts over.
    if (std::abs(position.x - m_ptMouseBaseline.x) + std::abs(position.y - m_ptMouseBaseline.y) > 1) {
        m_bMouseBaselineSet = false;
        DebugLog("CSaverWnd: the mouse moved - closing");
        PostMessage(WM_CLOSE, 0, 0);
    }
}

} // namespace qor
