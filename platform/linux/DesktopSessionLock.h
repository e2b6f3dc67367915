#pragma once

#include "platform/SessionLock.h"

#include <filesystem>
#include <optional>

namespace qor::platform {

// The lock setting and the lock request of the Linux desktop. A user whose screen saver is
// xscreensaver (a ~/.xscreensaver file exists) has its "lock" setting; otherwise GNOME's
// org.gnome.desktop.screensaver lock-enabled answers, when that schema is installed. Locking asks
// logind to lock the caller's session, which every desktop locker listens to, and falls back to
// xscreensaver's own lock command where there is no logind.
class DesktopSessionLock final : public SessionLock {
public:
    struct Options {
        std::filesystem::path home;
        bool useLogind = true;
    };

    explicit DesktopSessionLock(Options options);

    bool IsLockOnResumeEnabled() const override;
    bool LockSession() override;

    // The "lock" setting of an xscreensaver settings file; empty when the file does not exist.
    static std::optional<bool> XScreenSaverLockSetting(const std::filesystem::path& file);

private:
    bool LockThroughLogind() const;

    Options m_options;
};

} // namespace qor::platform
