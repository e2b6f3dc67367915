/*
 * Assembles the screen saver from one platform's services and runs it. It creates the
 * registry-backed store, the session lock, the password library, the locale and the security
 * object, and wires them with the platform's free functions into CSaverApp's service table. It
 * then initialises the application, runs the event loop and returns the exit status. The
 * configuration sheet is reached only through the runSheet callback. Every object is a local of
 * this function and the callbacks hold references to them, so they all stay alive until
 * ExitInstance has returned.
 */
#include "saver/app/SaverProgram.h"

#include "common/elevation/AccessRights.h"
#include "common/elevation/Elevation.h"
#include "platform/Clock.h"
#include "platform/HttpTransport.h"
#include "platform/Locale.h"
#include "platform/NetworkState.h"
#include "platform/OsVersion.h"
#include "platform/Processes.h"
#include "platform/SaverPasswordLibrary.h"
#include "platform/Security.h"
#include "platform/SessionLock.h"
#include "platform/Shell.h"
#include "platform/SystemInfo.h"
#include "saver/app/SaverApp.h"
#include "saver/config/ConfigSheet.h"
#include "saver/config/SaverConfigServices.h"
#include "saver/input/PasswordOnExit.h"

namespace qor {

int RunSaverProgram(const std::vector<std::string>& arguments, SaverPlatform& platform)
{
    CRegistryStore store(platform.registry, platform::SystemClock());
    platform::EventLoop& loop = platform.loop;
    std::unique_ptr<platform::SessionLock> sessionLock = platform::CreateDesktopSessionLock();
    std::unique_ptr<platform::SaverPasswordLibrary> passwordLibrary = platform::CreateSaverPasswordLibrary();
    // The millisecond clock is the loop's monotonic time cut to 32 bits, so it wraps after 2^32
    // ms, about 49.7 days. sessionLock and passwordLibrary are declared above, so they outlive
    // passwordOnExit.
    CPasswordOnExit passwordOnExit({ platform.registry, *sessionLock, *passwordLibrary, platform::CurrentOsVersion(),
        [&loop] { return uint32_t(loop.MonotonicMs()); } });
    std::unique_ptr<platform::Locale> locale = platform::CreateSystemLocale();
    std::unique_ptr<platform::Security> security = platform::CreateSystemSecurity();
    BrowserLauncher launcher { platform::HtmlHandlerCommand, platform::StartDetached };

    // The configuration sheet, modal, for the settings the application has loaded.
    CSaverApp* application = nullptr;
    // runSheet captures application by reference and dereferences it, so it must run only after
    // application is set from app below. Each call builds fresh dialogs, download state and config
    // services, copies what start-up learned into the facts, and returns RunConfigSheet's result.
    auto runSheet = [&](int startPage) {
        std::unique_ptr<platform::Dialogs> dialogs = platform.makeDialogs();
        CDownloadProcessState downloads;
        CSaverConfigServices configServices({ application->Settings(), store, loop, platform.windows, *security,
            *locale, platform::SystemNetworkState(), platform::CreateHttpTransport, downloads, launcher,
            platform::StartDetached, platform::CurrentExecutablePath,
            [&passwordOnExit] { return passwordOnExit.IsScreenSaverSecure(); } });
        platform::OsVersion os = platform::CurrentOsVersion();
        CConfigFacts facts;
        facts.m_IsThisUserAdmin = application->m_IsThisUserAdmin;
        facts.m_bCanUserWriteGlobal = application->m_bCanUserWriteGlobal;
        facts.m_bBlockedForRights = application->m_bBlockedForRights;
        facts.m_bBlockedByPassword = application->m_bBlockedByPassword;
        facts.m_bWindows9x = os.win9xFamily;
        facts.m_nWindowsMajorVersion = int(os.major);
        // An empty monitorCount function counts as one monitor.
        facts.m_nMonitorCount = platform.monitorCount ? platform.monitorCount() : 1;
        facts.m_strUserName = application->Settings().PassedUserName;
        CConfigContext context { application->Settings(), store, *dialogs, configServices, facts };
        return RunConfigSheet(context, startPage);
    };

    CSaverApp::Services services {
        .store = store,
        .loop = loop,
        .clock = platform::SystemClock(),
        .windows = platform.windows,
        .launcher = launcher,
        .isAdmin = [&security] { return IsAdmin(*security); },
        .userName = platform::CurrentUserQualifiedName,
        .changeRegistryPermissions = [&security] { return ChangeRegistryPermissions(*security); },
        .checkPassedSid = [&security](std::string_view sid) { return CheckPassedSid(*security, sid); },
        .runSheet = runSheet,
        .lockOnExit = [&passwordOnExit] { passwordOnExit.LockOnExit(); },
        .closeGuard = nullptr,
        .startProcess = platform::StartDetached,
        .executablePath = platform::CurrentExecutablePath,
        .currentThreadId = platform::CurrentThreadId,
        .makeDownloadWorker =
            [&loop](CDownloadProcessState& shared) {
                return std::make_unique<CDownloadWorker>(loop, platform::CreateHttpTransport(),
                    platform::SystemNetworkState(), shared);
            },
        .locale = locale.get(),
        .makeDownloadManagerLink = platform.makeDownloadManagerLink,
    };
    CSaverApp app(std::move(services));
    application = &app;
    // The event loop runs only when start-up succeeds; ExitInstance runs in both cases and its
    // value is the exit status.
    if (app.InitInstance(arguments))
        loop.Run();
    return app.ExitInstance();
}

} // namespace qor
