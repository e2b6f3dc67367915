#pragma once

#include "platform/EventLoop.h"
#include "platform/Processes.h"
#include "saver/remote/DownloadWorker.h"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class CDownloadProcessState;
class CRegistryStore;
struct CSettingsRecord;

// What the remote update needs from the display window that owns it.
class CRemoteUpdateHost {
public:
    virtual ~CRemoteUpdateHost() = default;
    // Holds or releases the automatic page change (timer 2) while the directory synchroniser runs.
    // The host bounds a hold: after CRemoteUpdater::kDirSyncReportLimit it calls OnDirSyncOverdue.
    virtual void HoldPageChange(bool hold) = 0;
    // Tells an open configuration sheet to reread the settings.
    virtual void NotifySheetReload() = 0;
    // The preview started by the system's display settings.
    virtual bool IsPreviewMode() const = 0;
    virtual std::string ParentWindowTitle() const = 0;
};

// The display window's remote update: fetches RemoteUpdateURL on its schedule (or RemoteMessage
// when no update is due), recognises what arrived and applies it, and records the outcome in
// LastUpdateResult.
//
// Hooking it into a window: call SetNotifyWindow with the window's TargetId at creation; timer 6
// (every 300000 ms) and a posted WM_TIMER 6 call OnUpdateTimer; WM_DOWNLOAD_COMPLETE
// (WM_USER+125) calls OnTXTReadFileCompleted(wParam, lParam); WM_DIRSYNC_FINISHED (WM_USER+68)
// calls OnDirSyncFinished. Start-up calls UpdateTextFile(RemoteMessage) itself when it shows it.
class CRemoteUpdater {
public:
    // The directory synchroniser, found on the search path.
    static constexpr std::string_view kDirSyncProgram = "QORSync";
    // How long the pages wait for the synchroniser to report back: a transfer's own limit and a
    // margin, so that a synchroniser that never reports cannot hold them for the whole run.
    static constexpr std::chrono::milliseconds kDirSyncReportLimit =
        CDownloadWorker::kNoProgressLimit + std::chrono::seconds(30);

    CRemoteUpdater(CSettingsRecord& record, CRegistryStore& store, CRemoteUpdateHost& host,
        std::unique_ptr<CDownloadWorker> worker, CDownloadProcessState& shared, platform::ProcessStarter startProgram);

    void SetNotifyWindow(platform::TargetId window) { m_worker->SetNotifyWindow(window); }

    // Timer 6: the update when it is due, else the remote message when one is shown.
    void OnUpdateTimer();
    // Starts the update of an address; true when something was started.
    bool RunRemoteUpdate(const std::string& address);
    // The synchroniser has finished: release the pages and go on with RemoteUpdateURL.
    void OnDirSyncFinished();
    // The synchroniser has not reported back within kDirSyncReportLimit: go on without it.
    void OnDirSyncOverdue();
    // Fetches an address (a download, or a local message file); true when started or done. An
    // address asked for while another download runs is fetched after it (false until then).
    bool UpdateTextFile(const std::string& address);
    // Reads a local file and applies it as a list or a configuration.
    bool ApplyLocalUpdateFile(const std::string& path);
    void ApplyRemoteConfig(std::string_view text);
    void OnTXTReadFileCompleted(platform::WPARAM wParam, platform::LPARAM lParam);
    void WriteLastUpdateResult(int code);

    CDownloadWorker& Worker() { return *m_worker; }

private:
    bool IsUpdateDue() const;
    void ApplyDownload(platform::LPARAM lParam, const std::string& text, const std::string& fetched);
    // Starts the addresses that waited for a download, as long as none runs.
    void StartPending();

    CSettingsRecord& m_record;
    CRegistryStore& m_store;
    CRemoteUpdateHost& m_host;
    std::unique_ptr<CDownloadWorker> m_worker;
    CDownloadProcessState& m_shared;
    platform::ProcessStarter m_startProgram;
    std::string m_downloading; // the address of the download that runs
    std::deque<std::string> m_pending; // addresses asked for while a download ran, in order
    bool m_bWaitingForDirSync = false;
};

} // namespace qor
