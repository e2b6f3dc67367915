#include "platform/SessionLock.h"

#include <windows.h>

#include <string_view>

namespace qor::platform {

namespace {

// The desktop's own setting: the screen saver asks for the logon password on resume.
class WorkstationLock final : public SessionLock {
public:
    bool IsLockOnResumeEnabled() const override
    {
        wchar_t text[8] = {};
        DWORD size = sizeof text;
        if (RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"ScreenSaverIsSecure", RRF_RT_REG_SZ, nullptr,
                text, &size) != ERROR_SUCCESS)
            return false;
        return std::wstring_view(text) == L"1";
    }

    // The system call itself, not a command line run through rundll32.
    bool LockSession() override { return LockWorkStation(); }
};

} // namespace

std::unique_ptr<SessionLock> CreateDesktopSessionLock()
{
    return std::make_unique<WorkstationLock>();
}

} // namespace qor::platform
