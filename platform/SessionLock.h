#pragma once

#include <memory>

namespace qor::platform {

// The desktop's own session lock: whether the user asked for the session to lock when the screen
// saver ends, and the request to lock it now.
class SessionLock {
public:
    virtual ~SessionLock() = default;

    // The desktop's "lock the screen when the screen saver ends" setting; false when unknown.
    virtual bool IsLockOnResumeEnabled() const = 0;
    // Asks the desktop to lock the session; true when some locker accepted the request.
    virtual bool LockSession() = 0;
};

// The running desktop's session lock.
std::unique_ptr<SessionLock> CreateDesktopSessionLock();

} // namespace qor::platform
