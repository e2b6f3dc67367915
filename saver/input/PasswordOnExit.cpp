/*
 * Guards the end of the screen saver. On the 95/98/Me family it registers a password provider in
 * the machine's registry, loads the password verifier when the desktop asks for a password, and
 * answers a close by sending WM_APP to the window so the dialog runs inside that message; on later
 * systems LockOnExit locks the session after the saver has ended. OnSaverWindowCreating comes
 * first, and OnSaverWindowDestroyed or the destructor releases the verifier and clears the running
 * flag.
 */
#include "saver/input/PasswordOnExit.h"

#include "saver/settings/RegistryStore.h"

#include <optional>

namespace qor {

namespace {

struct Provider {
    std::string_view path;
    uint8_t useMasterKey;
};

// Codes are the stored PwdProvider plus one: stored 0 gives code 1, with the master key off; any
// code not listed falls to the default with the master key on.
Provider ProviderForCode(int32_t code)
{
    switch (code) {
    case 1:
        return { "password.cpl", 0 };
    case 2:
        return { "msnp32.dll", 1 };
    case 3:
        return { "nwnp32.dll", 1 };
    default:
        return { "password.cpl", 1 };
    }
}

// Little-endian: bytes 01 00 00 00 read as 1; a value of any size but four bytes counts as
// missing.
std::optional<uint32_t> ReadDword(const platform::RegistryKey& key, std::string_view name)
{
    platform::RegValue value;
    if (key.QueryValue(name, 4, value) != platform::RegError::Success || value.data.size() != 4)
        return std::nullopt;
    return uint32_t(value.data[0]) | uint32_t(value.data[1]) << 8 | uint32_t(value.data[2]) << 16
        | uint32_t(value.data[3]) << 24;
}

} // namespace

CPasswordOnExit::CPasswordOnExit(Services services)
    : m_services(std::move(services))
{
}

CPasswordOnExit::~CPasswordOnExit()
{
    // The system flag must not outlive the process that set it.
    if (m_verifier)
        UnloadPasswordProc();
}

void CPasswordOnExit::OnSaverWindowCreating()
{
    m_bOnWin9x = m_services.version.win9xFamily;
    if (!m_bOnWin9x)
        return;
    // Read straight from the current user's product key, whatever location the settings use.
    platform::OpenKeyResult product = m_services.registry.OpenKey(platform::RegRoot::CurrentUser,
        CRegistryStore::kSettingsKey);
    if (product.key) {
        if (std::optional<uint32_t> provider = ReadDword(*product.key, "PwdProvider"))
            SetPasswordProvider(int32_t(*provider) + 1);
    }
    // Loaded after the provider is registered, whether or not the provider value could be read.
    LoadPasswordProc();
}

void CPasswordOnExit::OnSaverWindowDestroyed()
{
    if (!m_bOnWin9x)
        return;
    // Code 1 puts back the standard provider without the master key.
    SetPasswordProvider(1);
    UnloadPasswordProc();
}

void CPasswordOnExit::SetPasswordProvider(int32_t code)
{
    platform::OpenKeyResult opened = m_services.registry.CreateKey(platform::RegRoot::LocalMachine, kProviderKey);
    if (!opened.key)
        return;
    Provider provider = ProviderForCode(code);
    opened.key->SetValue("ProviderPath", platform::MakeStringValue(provider.path));
    opened.key->SetValue("UseMasterKey", platform::MakeBinaryValue({ provider.useMasterKey, 0, 0, 0 }));
}

void CPasswordOnExit::LoadPasswordProc()
{
    // An earlier verifier is released first, which clears the running flag before it may be set
    // again.
    if (m_verifier)
        UnloadPasswordProc();
    platform::OpenKeyResult desktop = m_services.registry.OpenKey(platform::RegRoot::CurrentUser, kDesktopKey);
    if (!desktop.key)
        return;
    std::optional<uint32_t> usePassword = ReadDword(*desktop.key, "ScreenSaveUsePassword");
    // Missing or zero: no verifier is loaded, so VerifyPassword lets every close through.
    if (!usePassword || *usePassword == 0)
        return;
    m_verifier = m_services.passwordLibrary.Load();
    if (m_verifier)
        m_services.passwordLibrary.SetScreenSaverRunning(true);
}

void CPasswordOnExit::UnloadPasswordProc()
{
    if (!m_verifier)
        return;
    m_verifier.reset();
    m_services.passwordLibrary.SetScreenSaverRunning(false);
}

bool CPasswordOnExit::VerifyPassword(CPasswordWindow& window)
{
    // A close arriving while the dialog is up is refused, and after a right password nothing more
    // is asked.
    if (m_bCheckingPassword || m_bPasswordVerified)
        return false;
    if (!m_verifier) {
        m_bPasswordVerified = true;
        return true;
    }
    // A close that follows a refused password at once (the same input seen twice) asks nothing.
    if (m_dwLastPasswordCheck != kNoCheck && m_services.tickCount() - m_dwLastPasswordCheck < kRecheckDelayMs)
        return m_bPasswordVerified;

    // Set before the synchronous send so that, while the dialog runs, the window reports
    // CheckingPassword and skips its input rules.
    m_bCheckingPassword = true;
    window.RemoveTimerMessages();
    m_bPasswordVerified = window.SendPasswordRequest() != 0;
    m_bCheckingPassword = false;

    // OnPasswordRequest showed the cursor for the dialog; a refused password brings back the
    // hidden cursor.
    if (!m_bPasswordVerified)
        window.HideCursor();
    // Stamped after the dialog closes, so the recheck delay counts from its end.
    m_dwLastPasswordCheck = m_services.tickCount();
    return m_bPasswordVerified;
}

intptr_t CPasswordOnExit::OnPasswordRequest(CPasswordWindow& window)
{
    window.ShowCursor();
    if (!m_verifier)
        return 1;
    return m_verifier->Verify(window.Handle()) ? 1 : 0;
}

bool CPasswordOnExit::IsScreenSaverSecure() const
{
    return m_services.sessionLock.IsLockOnResumeEnabled();
}

void CPasswordOnExit::LockOnExit()
{
    const platform::OsVersion& version = m_services.version;
    // Systems before major version 5 have no session lock here, and the 95/98/Me family already
    // asked in the dialog.
    if (version.win9xFamily || version.major < 5 || !IsScreenSaverSecure())
        return;
    m_services.sessionLock.LockSession(); // nothing to do if the desktop refuses
}

} // namespace qor
