/*
 * Runs one start of the program. InitInstance refuses when the control window exists, then handles
 * xscreensaver starts, elevated configuration and the single-instance check, and finally
 * dispatches on the command-line mode. The saver and preview paths build a DisplayContext from the
 * services and settings before creating the main window, whose destruction quits the event loop.
 * Configuration runs the sheet synchronously and returns false, so the loop does not run.
 * ExitInstance drops the window before it may lock the session.
 */
#include "saver/app/SaverApp.h"

#include "common/trace/DebugLog.h"
#include "saver/app/XScreenSaverArguments.h"
#include "saver/display/DrawWnd.h"
#include "saver/input/SaverWnd.h"
#include "saver/remote/RemoteUpdater.h"

namespace qor {

CSaverApp::CSaverApp(Services services)
    : m_services(std::move(services))
{
    // A missing admin check counts as not an administrator.
    m_IsThisUserAdmin = m_services.isAdmin ? m_services.isAdmin() : false;
    m_bCanUserWriteGlobal = m_services.store.CanWriteCommonSettings();
}

CSaverApp::~CSaverApp() = default;

bool CSaverApp::InitInstance(const std::vector<std::string>& arguments)
{
    platform::WindowSystem& windows = m_services.windows;
    // This check comes before any argument is read, so no start mode runs while that window
    // exists.
    if (windows.TopLevelWindowExists(kControlWindowTitle))
        return false;

    CommandLine line = ParseCommandLine(arguments);
    DebugLog("Inside InitInstance __argc = %i Command Line = %s ThreadID = %i", int(arguments.size() + 1),
        line.wholeText.c_str(), int(m_services.currentThreadId ? m_services.currentThreadId() : 0));

    // Run as an xscreensaver display mode: in the daemon's window, the daemon owns the input.
    XScreenSaverStart xscreensaver = ReadXScreenSaverStart(arguments, XScreenSaverWindowFromEnvironment());
    if (xscreensaver.kind == XScreenSaverStart::Kind::FullScreen)
        return StartSaver();
    if (xscreensaver.kind == XScreenSaverStart::Kind::InWindow) {
        bool shown = StartPreview(xscreensaver.windowId);
        // The daemon's full-screen window is the screen saver itself; only a small one is a preview.
        m_bPreview = shown && m_pMainWnd->IsPreview();
        return shown;
    }

    if (line.mode == StartMode::ElevatedConfig) {
        m_settings.PassedUserName = line.Argument(1);
        m_settings.PassedTextSID = line.Argument(2);
        int startPage = line.Argument(3) == "Page3" ? 3 : 0;
        DebugLog("Request to start elevated. PassedUserName = %s PassedTextSID = %s iStartPage = %i",
            m_settings.PassedUserName.c_str(), m_settings.PassedTextSID.c_str(), startPage);
        if (!m_settings.PassedTextSID.empty()) {
            // Without a checker, any passed identifier fails the check and the elevated start is
            // refused.
            std::string checked = m_services.checkPassedSid ? m_services.checkPassedSid(m_settings.PassedTextSID) : "";
            if (checked.empty()) {
                // Configuring some other hive, or this administrator's own, would not be what was asked.
                DebugLog("Elevated start refused: %s names no user of this machine", m_settings.PassedTextSID.c_str());
                return false;
            }
            // Only the text the checker returned is kept for later use.
            m_settings.PassedTextSID = checked;
        }
        DebugLog("Running elevated - will change registry permissions");
        int changed = m_services.changeRegistryPermissions ? m_services.changeRegistryPermissions() : 0;
        DebugLog("ChangeRegistryPermissions returns %i", changed);
        // The elevated start always ends after the sheet, so the loop does not run.
        DoConfig(startPage);
        return false;
    }

    if (!line.arguments.empty()) {
        // With no arguments the mode is ConfigSheet, which has its own check for a running sheet.
        // A restart is allowed to run beside the instance that asked for it.
        if (line.mode != StartMode::SaverRestart) {
            if (windows.TopLevelWindowExists(kSaverWindowTitle)) {
                DebugLog("Quitting because of FindWindow");
                return false;
            }
        } else {
            DebugLog("Will allow run even if another instance is running");
        }
    }

    switch (line.mode) {
    case StartMode::ConfigSheet:
        DebugLog("InitInstance /c case");
        if (windows.TopLevelWindowExists(kSheetWindowTitle)) {
            // A second request only brings the open sheet forward.
            windows.BringToFront(kSheetWindowTitle);
            return false;
        }
        DebugLog("InitInstance - not running 1");
        m_settings.PassedUserName = m_services.userName ? m_services.userName() : std::string();
        DoConfig(0);
        return false;
    case StartMode::Saver:
        return StartSaver();
    case StartMode::SaverRestart:
        // The thread id is cut to 32 bits; text with no leading number gives 0.
        m_dwRestartThreadId = uint32_t(LeadingNumber(line.Argument(1)));
        return StartSaver();
    case StartMode::PasswordChange:
        // Only the old family's password providers change the password here; elsewhere the
        // system's own password is the screen saver's.
        return false;
    case StartMode::Preview:
        // For example, "/p 0x1A" asks for host 26; an id that names no window makes Create fail.
        return StartPreview(LeadingNumber(line.Argument(1)));
    case StartMode::PlainConfig:
    case StartMode::ElevatedConfig:
        DoConfig(0);
        return false;
    }
    return false;
}

void CSaverApp::MakeDisplayContext()
{
    // The aggregate takes the settings, services and app fields; the locale and download-manager
    // factory are set afterwards, and the remote updater factory is set only when a download
    // worker can be made.
    m_context = std::make_unique<DisplayContext>(DisplayContext { m_settings, m_services.store, m_services.loop,
        m_services.clock, m_services.windows, m_dwRestartThreadId, m_services.startProcess,
        m_services.executablePath, m_services.currentThreadId, {}, m_bPreview });
    m_context->locale = m_services.locale;
    m_context->makeDownloadManagerLink = m_services.makeDownloadManagerLink;
    if (m_services.makeDownloadWorker) {
        // The factory captures this, so it must not be called after the app is gone; every updater
        // shares the one m_downloadState.
        m_context->makeRemoteUpdater = [this](CRemoteUpdateHost& host) {
            return std::make_unique<CRemoteUpdater>(m_settings, m_services.store, host,
                m_services.makeDownloadWorker(m_downloadState), m_downloadState, m_services.startProcess);
        };
    }
}

bool CSaverApp::StartSaver()
{
    MakeDisplayContext();
    auto window = std::make_unique<CSaverWnd>(*m_context, m_services.launcher, m_services.closeGuard);
    platform::EventLoop& loop = m_services.loop;
    // The loop is captured by reference from the services, so closing the saver window ends the
    // program's message loop.
    window->SetOnDestroyed([&loop] { loop.Quit(); });
    if (!window->Create()) {
        DebugLog("The screen saver window could not be created");
        // This is the only path that sets a non-zero exit code.
        m_nExitCode = kExitNoWindow;
        return false;
    }
    m_pMainWnd = std::move(window);
    m_bSaverShown = true;
    return true;
}

bool CSaverApp::StartPreview(uint64_t hostId)
{
    // The flag is set before the context is built, so the context receives it.
    m_bPreview = true;
    MakeDisplayContext();
    auto window = std::make_unique<CDrawWnd>(*m_context);
    platform::EventLoop& loop = m_services.loop;
    window->SetOnDestroyed([&loop] { loop.Quit(); });
    // A host id that names no window leaves nothing to show: the program ends at once.
    if (!window->Create(hostId))
        return false;
    m_pMainWnd = std::move(window);
    return true;
}

void CSaverApp::DoConfig(int startPage)
{
    m_settings.LoadSettings(m_services.store);
    DebugLog("Inside DoConfig");
    DebugLog("     m_bOnlyAdminCanConfigure = %i", m_settings.m_bOnlyAdminCanConfigure);
    DebugLog("     m_IsThisUserAdmin = %i", m_IsThisUserAdmin ? 1 : 0);
    DebugLog("     m_bCanUserWriteGlobal = %i", m_bCanUserWriteGlobal ? 1 : 0);
    DebugLog("     m_bMakeSettingsCommon = %i", m_settings.m_bMakeSettingsCommon);

    // Configuring is blocked for rights when only administrators may configure and this user is
    // not one, or when settings are shared and this user cannot write them.
    if ((m_settings.m_bOnlyAdminCanConfigure && !m_IsThisUserAdmin)
        || (!m_bCanUserWriteGlobal && m_settings.m_bMakeSettingsCommon))
        m_bBlockedForRights = true;
    if (m_settings.m_bRequirePassword)
        m_bBlockedByPassword = true;
    if (m_bBlockedForRights || m_bBlockedByPassword)
        m_bConfigBlocked = true;

    m_nSheetStartPage = startPage;
    DebugLog("Before m_pMainDialog->DoModal()");
    // The flags computed above stay on the object; the sheet receives only the page.
    if (!m_services.runSheet) {
        DebugLog("Configuration sheet on page %i (blocked for rights %i, by password %i) is not part of this build",
            startPage, m_bBlockedForRights ? 1 : 0, m_bBlockedByPassword ? 1 : 0);
        return;
    }
    if (m_services.runSheet(startPage)) {
        DebugLog("After m_pMainDialog->DoModal()");
        // Settings are saved only when the sheet reports OK.
        m_settings.SaveSettings(m_services.store);
    }
}

int CSaverApp::ExitInstance()
{
    // The window is destroyed before the lock, so the display is gone by the time the session is
    // locked.
    m_pMainWnd.reset();
    // The lock applies only after the full-screen saver was shown, not after a preview or
    // configuration.
    if (m_settings.m_bEnableIPP && m_bSaverShown && m_services.lockOnExit)
        m_services.lockOnExit();
    return m_nExitCode;
}

} // namespace qor
