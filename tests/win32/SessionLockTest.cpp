#include "platform/SessionLock.h"
#include "platform/win32/WinRegistry.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

// The desktop's "password on resume" value decides; the lock itself (LockWorkStation) has no
// session to lock under Wine and is verified only on Windows.
TEST(SessionLockTest, LockOnResumeFollowsTheDesktopsSecureScreenSaverValue)
{
    platform::win32::WinRegistry registry;
    auto desktop = registry.CreateKey(platform::RegRoot::CurrentUser, "Control Panel\\Desktop").key;
    ASSERT_TRUE(desktop);
    platform::RegValue saved;
    bool had = desktop->QueryValue("ScreenSaverIsSecure", SIZE_MAX, saved) == platform::RegError::Success;

    auto lock = platform::CreateDesktopSessionLock();
    const std::pair<const char*, bool> cases[] = { { "1", true }, { "0", false }, { "", false }, { "11", false } };
    for (const auto& [text, expected] : cases) {
        ASSERT_EQ(desktop->SetValue("ScreenSaverIsSecure", platform::MakeStringValue(text)), platform::RegError::Success);
        EXPECT_EQ(lock->IsLockOnResumeEnabled(), expected) << '"' << text << '"';
    }
    desktop->DeleteValue("ScreenSaverIsSecure");
    EXPECT_FALSE(lock->IsLockOnResumeEnabled()) << "a missing value is no lock";

    if (had)
        desktop->SetValue("ScreenSaverIsSecure", saved);
}

} // namespace
} // namespace qor
