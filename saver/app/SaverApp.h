#pragma once

#include "platform/Clock.h"
#include "platform/DisplayWindow.h"
#include "platform/EventLoop.h"
#include "platform/SaverProtocol.h"
#include "saver/app/CommandLine.h"
#include "saver/display/DisplayContext.h"
#include "saver/input/BrowserLaunch.h"
#include "saver/remote/DownloadProcessState.h"
#include "saver/remote/DownloadWorker.h"
#include "saver/settings/RegistryStore.h"
#include "saver/settings/SettingsRecord.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qor {

class CDrawWnd;
class CCloseGuard;

// The screen saver program: it reads its command line, keeps to one screen saver at a time, and
// either shows the display (full screen, after a restart, or as a preview) or configures.
class CSaverApp {
public:
    // The exit status of a screen saver start that could show no window (no display to open),
    // so that whoever started it can tell; every other end is 0.
    static constexpr int kExitNoWindow = 1;

    // The services a start uses. The optional ones belong to other parts of the program and are
    // left out where those are not present.
    struct Services {
        CRegistryStore& store;
        platform::EventLoop& loop;
        const platform::Clock& clock;
        platform::WindowSystem& windows;
        BrowserLauncher launcher;
        std::function<bool()> isAdmin;
        std::function<std::string()> userName;          // "domain\user"
        std::function<int()> changeRegistryPermissions;  // opens the settings key to all users
        // The identifier text an elevated start received when it names a user of this machine,
        // else empty: nothing is ever built from an unchecked one.
        std::function<std::string(std::string_view sid)> checkPassedSid;
        std::function<bool(int startPage)> runSheet;     // the configuration sheet; true on OK
        std::function<void()> lockOnExit;                // instant password protection
        CCloseGuard* closeGuard = nullptr;
        // Processes: a detached start, this program's file and the calling thread's id.
        platform::ProcessStarter startProcess;
        std::function<std::string()> executablePath;
        std::function<uint32_t()> currentThreadId;
        // A download worker on the platform's HTTP transport, for the remote update.
        std::function<std::unique_ptr<CDownloadWorker>(CDownloadProcessState&)> makeDownloadWorker;
        // The marquee's locale data and download-manager link (DisplayContext says how they serve).
        const platform::Locale* locale = nullptr;
        std::function<std::unique_ptr<platform::DownloadManagerLink>(uint16_t port, const std::string& secret)>
            makeDownloadManagerLink {};
    };

    explicit CSaverApp(Services services);
    ~CSaverApp();
    CSaverApp(const CSaverApp&) = delete;
    CSaverApp& operator=(const CSaverApp&) = delete;

    // True when a window was created and the loop is to run.
    bool InitInstance(const std::vector<std::string>& arguments);
    // The program's exit status.
    int ExitInstance();
    void DoConfig(int startPage);

    CSettingsRecord& Settings() { return m_settings; }
    CDrawWnd* MainWindow() const { return m_pMainWnd.get(); }
    bool m_bPreview = false;
    bool m_bSaverShown = false;
    uint32_t m_dwRestartThreadId = 0;
    bool m_IsThisUserAdmin = false;
    bool m_bCanUserWriteGlobal = false;
    bool m_bBlockedForRights = false;
    bool m_bBlockedByPassword = false;
    bool m_bConfigBlocked = false;
    int m_nSheetStartPage = -1; // the page DoConfig last opened

private:
    bool StartSaver();
    bool StartPreview(uint64_t hostId);
    void MakeDisplayContext();

    Services m_services;
    CSettingsRecord m_settings;
    CDownloadProcessState m_downloadState; // one download at a time in the whole process
    std::unique_ptr<DisplayContext> m_context;
    std::unique_ptr<CDrawWnd> m_pMainWnd;
    int m_nExitCode = 0;
};

} // namespace qor
