#pragma once

#include "platform/OsVersion.h"
#include "platform/Registry.h"
#include "platform/SaverPasswordLibrary.h"
#include "platform/SessionLock.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace qor {

// The full-screen saver window as the password check sees it.
class CPasswordWindow {
public:
    virtual ~CPasswordWindow() = default;
    virtual uintptr_t Handle() const = 0;
    // Drops the timer messages waiting for the window, so that no page change queued before the
    // dialog runs first.
    virtual void RemoveTimerMessages() = 0;
    // Sends WM_APP synchronously; the window answers it with CPasswordOnExit::OnPasswordRequest.
    virtual intptr_t SendPasswordRequest() = 0;
    virtual void ShowCursor() = 0;
    virtual void HideCursor() = 0;
};

// What stands between input and the end of the screen saver, and what follows the end: the
// password dialog of the Windows 95/98/Me family, and the session lock of every other system
// (instant password protection, EnableIPP).
class CPasswordOnExit {
public:
    static constexpr uint32_t WM_APP = 0x8000;
    static constexpr uint32_t kNoCheck = 0xFFFFFFFF;
    static constexpr uint32_t kRecheckDelayMs = 200;
    static constexpr std::string_view kProviderKey = "System\\CurrentControlSet\\control\\PwdProvider\\SCRSAVE";
    static constexpr std::string_view kDesktopKey = "Control Panel\\Desktop";

    struct Services {
        platform::Registry& registry;
        platform::SessionLock& sessionLock;
        platform::SaverPasswordLibrary& passwordLibrary;
        platform::OsVersion version;
        std::function<uint32_t()> tickCount; // milliseconds, wrapping like the system's tick count
    };

    explicit CPasswordOnExit(Services services);
    ~CPasswordOnExit();
    CPasswordOnExit(const CPasswordOnExit&) = delete;
    CPasswordOnExit& operator=(const CPasswordOnExit&) = delete;

    // Before the saver window is created: on the 95/98/Me family, registers the chosen provider
    // and loads the password library.
    void OnSaverWindowCreating();
    // After the saver window is destroyed: restores the Windows provider and releases the library.
    void OnSaverWindowDestroyed();

    void SetPasswordProvider(int32_t code);
    void LoadPasswordProc();
    void UnloadPasswordProc();

    // Whether the window may close (called on WM_CLOSE on the 95/98/Me family only).
    bool VerifyPassword(CPasswordWindow& window);
    // WM_APP in the saver window: shows the password dialog; non-zero when the password was right.
    intptr_t OnPasswordRequest(CPasswordWindow& window);

    // The desktop asks for the password when the screen saver ends.
    bool IsScreenSaverSecure() const;
    // After the application has ended: locks the session when the desktop asks for that.
    void LockOnExit();

    bool OnWin9x() const { return m_bOnWin9x; }
    bool PasswordVerified() const { return m_bPasswordVerified; }
    bool CheckingPassword() const { return m_bCheckingPassword; }
    bool HasPasswordProc() const { return m_verifier != nullptr; }

private:
    Services m_services;
    bool m_bOnWin9x = false;
    bool m_bPasswordVerified = false;
    bool m_bCheckingPassword = false;
    uint32_t m_dwLastPasswordCheck = kNoCheck;
    std::unique_ptr<platform::SaverPasswordVerifier> m_verifier;
};

} // namespace qor
