/*
 * Tests CPasswordOnExit, which decides whether leaving the saver needs a password dialog or a
 * session lock. Doubles stand in for the desktop lock, the 95/98/Me password library and the saver
 * window. The fixture builds the rules over a FakeRegistry with a tick counter the test moves. On
 * the 9x family the rules register a password provider while the saver window lives, load the
 * library, and run its dialog on close. They restore the default provider afterwards. The window
 * routes SendPasswordRequest back into OnPasswordRequest, so the dialog runs inside
 * VerifyPassword.
 */
#include "saver/input/PasswordOnExit.h"

#include "saver/settings/RegistryStore.h"
#include "tests/fakes/FakeRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor {
namespace {

using platform::RegRoot;

// Stands in for the desktop's lock: a setting to answer with, and a record of lock requests.
class RecordingSessionLock final : public platform::SessionLock {
public:
    // IsLockOnResumeEnabled answers with this value, and lockRequests counts LockSession calls,
    // each of which reports success.
    bool lockOnResume = false;
    int lockRequests = 0;

    bool IsLockOnResumeEnabled() const override { return lockOnResume; }
    bool LockSession() override
    {
        ++lockRequests;
        return true;
    }
};

// The 95/98/Me password library: a verifier that answers as told and counts its dialogs.
class ScriptedPasswordLibrary final : public platform::SaverPasswordLibrary {
public:
    bool present = true;
    bool passwordRight = false;
    // Counts every Load call, including those that return null because present is false.
    int loads = 0;
    int dialogs = 0;
    bool screenSaverRunning = false;
    std::vector<uintptr_t> windowsAsked;

    std::unique_ptr<platform::SaverPasswordVerifier> Load() override
    {
        ++loads;
        if (!present)
            return nullptr;
        // The verifier records on this library through a reference, so it must not outlive the
        // library.
        return std::make_unique<Verifier>(*this);
    }
    // Tests check this is set while the saver runs and cleared both on window destruction and on
    // destruction of the rules.
    void SetScreenSaverRunning(bool running) override { screenSaverRunning = running; }

private:
    class Verifier final : public platform::SaverPasswordVerifier {
    public:
        explicit Verifier(ScriptedPasswordLibrary& owner)
            : m_owner(owner)
        {
        }
        bool Verify(uintptr_t window) override
        {
            ++m_owner.dialogs;
            m_owner.windowsAsked.push_back(window);
            // Each Verify counts as one dialog, answered with passwordRight as it stands at that
            // moment.
            return m_owner.passwordRight;
        }

    private:
        ScriptedPasswordLibrary& m_owner;
    };
};

// The saver window: routes WM_APP back to the password rules, as its window procedure does.
class SaverWindow final : public CPasswordWindow {
public:
    CPasswordOnExit* rules = nullptr;
    int timerPurges = 0;
    bool cursorVisible = false;
    bool checkingSeenDuringRequest = false;

    // A fixed handle lets tests check which window the dialog was shown for.
    uintptr_t Handle() const override { return 0x4711; }
    void RemoveTimerMessages() override { ++timerPurges; }
    intptr_t SendPasswordRequest() override
    {
        // Captures whether the rules report a check in progress at the moment of the request, then
        // answers synchronously through the rules, as a sent message would.
        checkingSeenDuringRequest = rules->CheckingPassword();
        return rules->OnPasswordRequest(*this);
    }
    void ShowCursor() override { cursorVisible = true; }
    void HideCursor() override { cursorVisible = false; }
};

class PasswordOnExitTest : public ::testing::Test {
protected:
    testing::FakeRegistry registry;
    RecordingSessionLock sessionLock;
    ScriptedPasswordLibrary library;
    // The rules read time through the lambda below, so tests move time by changing this member.
    uint32_t ticks = 1000;
    SaverWindow window;

    std::unique_ptr<CPasswordOnExit> Make(platform::OsVersion version)
    {
        // The services refer to fixture members, so those members must outlive the rules.
        auto rules = std::make_unique<CPasswordOnExit>(CPasswordOnExit::Services {
            registry, sessionLock, library, version, [this] { return ticks; } });
        // Must be set before any VerifyPassword call, because SendPasswordRequest dereferences it.
        window.rules = rules.get();
        return rules;
    }

    void SetDesktopDword(std::string_view name, uint32_t value)
    {
        registry.CreateKey(RegRoot::CurrentUser, CPasswordOnExit::kDesktopKey)
            .key->SetValue(name, platform::MakeDwordValue(value));
    }
    void SetPwdProvider(uint32_t value)
    {
        registry.CreateKey(RegRoot::CurrentUser, CRegistryStore::kSettingsKey)
            .key->SetValue("PwdProvider", platform::MakeDwordValue(value));
    }
    std::pair<std::string, std::vector<uint8_t>> Provider()
    {
        // A missing key yields an empty pair, which never equals an expected provider.
        platform::OpenKeyResult key = registry.OpenKey(RegRoot::LocalMachine, CPasswordOnExit::kProviderKey);
        if (!key.key)
            return {};
        platform::RegValue path, master;
        // 512 is the buffer limit for each value. The path's bytes become the string, and
        // UseMasterKey's raw bytes are compared as a vector.
        key.key->QueryValue("ProviderPath", 512, path);
        key.key->QueryValue("UseMasterKey", 512, master);
        return { std::string(path.data.begin(), path.data.end()), master.data };
    }

    static constexpr platform::OsVersion kWin98 { true, 4 };
    static constexpr platform::OsVersion kWinNT4 { false, 4 };
    static constexpr platform::OsVersion kModern { false, 10 };
};

TEST_F(PasswordOnExitTest, LockOnExitLocksOnlyWhereTheDesktopAsksForThePassword)
{
    struct Case {
        const char* name;
        platform::OsVersion version;
        bool desktopLocks;
        int expectedLocks;
    } cases[] = {
        { "desktop lock on", kModern, true, 1 },
        { "desktop lock off", kModern, false, 0 },
        { "system before the workstation lock", kWinNT4, true, 0 },
        { "95/98/Me family", kWin98, true, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case so lockRequests starts from zero.
        sessionLock = RecordingSessionLock();
        sessionLock.lockOnResume = c.desktopLocks;
        auto rules = Make(c.version);
        // IsScreenSaverSecure follows the desktop setting even on versions where LockOnExit
        // requests nothing.
        EXPECT_EQ(rules->IsScreenSaverSecure(), c.desktopLocks);
        rules->LockOnExit();
        EXPECT_EQ(sessionLock.lockRequests, c.expectedLocks);
    }
}

TEST_F(PasswordOnExitTest, OutsideThe9xFamilyTheSaverNeitherAsksNorTouchesTheProviderRegistration)
{
    SetDesktopDword("ScreenSaveUsePassword", 1);
    SetPwdProvider(1);
    // Snapshot of the write count. Equality at the end shows the whole run wrote nothing to the
    // registry.
    int writesBefore = registry.writes();
    auto rules = Make(kModern);

    rules->OnSaverWindowCreating();
    EXPECT_FALSE(rules->OnWin9x());
    EXPECT_EQ(library.loads, 0);
    // Closing is allowed at once and no dialog appears.
    EXPECT_TRUE(rules->VerifyPassword(window));
    EXPECT_EQ(library.dialogs, 0);
    rules->OnSaverWindowDestroyed();

    EXPECT_EQ(registry.writes(), writesBefore);
    EXPECT_FALSE(registry.HasKey(RegRoot::LocalMachine, CPasswordOnExit::kProviderKey));
}

TEST_F(PasswordOnExitTest, ChosenProviderIsRegisteredWhileTheSaverRunsAndTheWindowsOneAfterwards)
{
    struct Case {
        uint32_t pwdProvider;
        std::string path;
        uint8_t masterKey;
    } cases[] = {
        { 0, "password.cpl", 0 },
        { 1, "msnp32.dll", 1 },
        { 2, "nwnp32.dll", 1 },
        { 7, "password.cpl", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pwdProvider);
        SetPwdProvider(c.pwdProvider);
        auto rules = Make(kWin98);
        rules->OnSaverWindowCreating();
        // UseMasterKey is stored as four bytes, with the flag in the first.
        EXPECT_EQ(Provider(), std::make_pair(c.path, std::vector<uint8_t> { c.masterKey, 0, 0, 0 }));
        rules->OnSaverWindowDestroyed();
        // After the window is gone, the default provider is back with master key 0, whichever
        // provider was chosen.
        EXPECT_EQ(Provider(), std::make_pair(std::string("password.cpl"), std::vector<uint8_t> { 0, 0, 0, 0 }));
    }
}

TEST_F(PasswordOnExitTest, WithoutAStoredProviderNothingIsRegisteredAtStart)
{
    auto rules = Make(kWin98);
    rules->OnSaverWindowCreating();
    // Without a PwdProvider setting, no key is created under LocalMachine.
    EXPECT_FALSE(registry.HasKey(RegRoot::LocalMachine, CPasswordOnExit::kProviderKey));
}

TEST_F(PasswordOnExitTest, PasswordOffOrLibraryMissingClosesOnFirstInput)
{
    struct Case {
        const char* name;
        bool usePasswordSet;
        uint32_t usePassword;
        bool libraryPresent;
        int expectedLoads;
    } cases[] = {
        { "password setting missing", false, 0, true, 0 },
        { "password off", true, 0, true, 0 },
        { "library missing", true, 1, false, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh registry and library per case, since the cases differ in whether the setting
        // exists at all.
        registry = testing::FakeRegistry();
        library = ScriptedPasswordLibrary();
        library.present = c.libraryPresent;
        if (c.usePasswordSet)
            SetDesktopDword("ScreenSaveUsePassword", c.usePassword);
        auto rules = Make(kWin98);
        rules->OnSaverWindowCreating();
        // The library is loaded only when the password setting is on. A missing library still
        // counts one load attempt.
        EXPECT_EQ(library.loads, c.expectedLoads);
        // The running flag is never set when no verifier is available.
        EXPECT_FALSE(library.screenSaverRunning);
        EXPECT_TRUE(rules->VerifyPassword(window));
        EXPECT_TRUE(rules->PasswordVerified());
        EXPECT_EQ(library.dialogs, 0);
    }
}

TEST_F(PasswordOnExitTest, RightPasswordLetsTheWindowCloseOnceAndReleasesTheLibraryAtTheEnd)
{
    SetDesktopDword("ScreenSaveUsePassword", 1);
    library.passwordRight = true;
    auto rules = Make(kWin98);
    rules->OnSaverWindowCreating();
    // With the setting on and the library present, the flag is set as the window is created.
    EXPECT_TRUE(library.screenSaverRunning);

    EXPECT_TRUE(rules->VerifyPassword(window));
    EXPECT_EQ(library.dialogs, 1);
    EXPECT_EQ(library.windowsAsked, std::vector<uintptr_t> { 0x4711 });
    // The check is reported as in progress during the request and as finished once VerifyPassword
    // returns.
    EXPECT_TRUE(window.checkingSeenDuringRequest);
    EXPECT_FALSE(rules->CheckingPassword());
    // Pending timer messages are purged once after the right password.
    EXPECT_EQ(window.timerPurges, 1);
    // Once allowed, later closes go through the window unasked.
    EXPECT_FALSE(rules->VerifyPassword(window));
    EXPECT_EQ(library.dialogs, 1);

    rules->OnSaverWindowDestroyed();
    // The loaded verifier is released when the window is destroyed.
    EXPECT_FALSE(rules->HasPasswordProc());
    EXPECT_FALSE(library.screenSaverRunning);
}

TEST_F(PasswordOnExitTest, CloseRightAfterAWrongPasswordIsRefusedWithoutASecondDialog)
{
    SetDesktopDword("ScreenSaveUsePassword", 1);
    auto rules = Make(kWin98);
    rules->OnSaverWindowCreating();

    // A wrong password refuses the close and leaves the cursor hidden.
    EXPECT_FALSE(rules->VerifyPassword(window));
    EXPECT_FALSE(window.cursorVisible);
    EXPECT_EQ(library.dialogs, 1);

    // 100 ms after the wrong answer, a close is refused without a new dialog.
    ticks += 100;
    EXPECT_FALSE(rules->VerifyPassword(window));
    EXPECT_EQ(library.dialogs, 1);

    // At 250 ms a new dialog is shown, so the refusal span lies above 100 ms and at most 250 ms.
    ticks += 150;
    library.passwordRight = true;
    EXPECT_TRUE(rules->VerifyPassword(window));
    EXPECT_EQ(library.dialogs, 2);
}

TEST_F(PasswordOnExitTest, RecheckDelayHoldsAcrossTheTickCountWrapping)
{
    SetDesktopDword("ScreenSaveUsePassword", 1);
    // Unsigned 32-bit subtraction gives 0x50 - 0xFFFFFFF0 = 0x60. A comparison without wraparound
    // would see 0x50 as long before the wrong answer and ask again.
    ticks = 0xFFFFFFF0;
    auto rules = Make(kWin98);
    rules->OnSaverWindowCreating();
    EXPECT_FALSE(rules->VerifyPassword(window));
    ticks = 0x50; // 96 ms later
    EXPECT_FALSE(rules->VerifyPassword(window));
    EXPECT_EQ(library.dialogs, 1);
}

TEST_F(PasswordOnExitTest, DestroyingTheRulesClearsTheScreenSaverRunningFlag)
{
    SetDesktopDword("ScreenSaveUsePassword", 1);
    {
        auto rules = Make(kWin98);
        rules->OnSaverWindowCreating();
        EXPECT_TRUE(library.screenSaverRunning);
    }
    EXPECT_FALSE(library.screenSaverRunning);
}

} // namespace
} // namespace qor
