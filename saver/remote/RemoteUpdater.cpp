/*
 * Drives the remote update. A timer tick decides whether to fetch the configured update address or
 * the remote message. An optional synchroniser program runs first while page changes are held. Web
 * addresses go through the single download worker, and local paths are read directly. Only one
 * download runs at a time: m_shared.m_bDownloadBusy marks it, m_downloading names it, and
 * addresses asked for meanwhile wait in m_pending until StartPending starts them. On completion,
 * OnTXTReadFileCompleted frees the worker and ApplyDownload classifies the text as a list, a
 * configuration, an HTML page or a message, and acts on it.
 */
#include "saver/remote/RemoteUpdater.h"

#include "common/trace/DebugLog.h"
#include "platform/AsciiCase.h"
#include "saver/remote/DownloadProcessState.h"
#include "saver/remote/UpdateFile.h"
#include "saver/remote/UpdateResult.h"
#include "saver/settings/RegistryStore.h"
#include "saver/settings/SettingsRecord.h"

#include <algorithm>
#include <cctype>

namespace qor {

CRemoteUpdater::CRemoteUpdater(CSettingsRecord& record, CRegistryStore& store, CRemoteUpdateHost& host,
    std::unique_ptr<CDownloadWorker> worker, CDownloadProcessState& shared, platform::ProcessStarter startProgram)
    : m_record(record)
    , m_store(store)
    , m_host(host)
    , m_worker(std::move(worker))
    , m_shared(shared)
    , m_startProgram(std::move(startProgram))
{
}

bool CRemoteUpdater::IsUpdateDue() const
{
    return m_store.IsUpdateDue(m_record.m_bMakeSettingsCommon != 0, m_record.m_nUpdateIntervalHours);
}

void CRemoteUpdater::WriteLastUpdateResult(int code)
{
    qor::WriteLastUpdateResult(m_record, m_store, code);
}

void CRemoteUpdater::OnUpdateTimer()
{
    DebugLog("OnTimer nIDEvent = 6");
    // Drains the queue first, so addresses that waited behind an earlier download get their turn
    // on every tick, even when no update is due.
    StartPending();
    // The update and the message fetch are alternatives: a due update replaces the message fetch
    // on this tick.
    if (m_record.m_bEnableRemoteUpdate && IsUpdateDue()) {
        RunRemoteUpdate(m_record.m_strRemoteUpdateURL);
    } else if (m_record.m_bShowRemoteMessage && !m_record.m_strRemoteMessage.empty()) {
        DebugLog("OnTimer nIDEvent = 6 Calling UpdateTextFile");
        UpdateTextFile(m_record.m_strRemoteMessage);
    }
}

bool CRemoteUpdater::RunRemoteUpdate(const std::string& address)
{
    if (m_record.m_bEnableDirSync) {
        // Page changes stay held from here until OnDirSyncFinished, or only until the release
        // below when the program fails to start.
        m_host.HoldPageChange(true);
        platform::StartResult started = m_startProgram({ std::string(kDirSyncProgram) });
        if (started.started) {
            m_bWaitingForDirSync = true;
            return true; // the update goes on when the synchroniser reports back
        }
        // Nobody would ever report back: the pages must not stay held for the rest of the run.
        DebugLog("RunRemoteUpdate - %s could not be started, error = %i", std::string(kDirSyncProgram).c_str(),
            started.error);
        m_host.HoldPageChange(false);
    }
    if (!IsWebAddress(address))
        return ApplyLocalUpdateFile(address);
    return UpdateTextFile(address);
}

void CRemoteUpdater::OnDirSyncOverdue()
{
    if (!m_bWaitingForDirSync)
        return;
    DebugLog("RunRemoteUpdate - %s did not report back within %i seconds, going on without it",
        std::string(kDirSyncProgram).c_str(),
        int(std::chrono::duration_cast<std::chrono::seconds>(kDirSyncReportLimit).count()));
    // The flag check above means this runs only while a report is still awaited, so a repeated
    // overdue call does nothing.
    OnDirSyncFinished();
}

void CRemoteUpdater::OnDirSyncFinished()
{
    m_bWaitingForDirSync = false;
    m_host.HoldPageChange(false);
    const std::string& address = m_record.m_strRemoteUpdateURL;
    // Uses the update address as the record holds it now, not the address that RunRemoteUpdate was
    // given.
    if (!IsWebAddress(address))
        ApplyLocalUpdateFile(address);
    else
        UpdateTextFile(address);
}

bool CRemoteUpdater::UpdateTextFile(const std::string& address)
{
    std::string shown = CDownloadWorker::RedactAddress(address);
    DebugLog("Calling UpdateTextFile -> %s", shown.c_str());
    // In preview mode the fetch goes on only when the parent window's title is the mini saver's;
    // any other preview gives up.
    if (m_host.IsPreviewMode()) {
        DebugLog("Calling UpdateTextFile in Preview Mode - ABORTING");
        if (m_host.ParentWindowTitle() != kMiniSaverWindowTitle)
            return false;
    }
    // This check comes before the local-file branch, so while offline even a local message file is
    // not read.
    if (!m_worker->IsConnected()) {
        DebugLog("IsGlobalOffline ABORTING");
        return false;
    }

    // Any address whose first four characters are not "http", in any letter case, is read as a
    // local file. An address shorter than four characters is compared whole.
    if (platform::AsciiLower(address.substr(0, 4)) != "http") {
        // A local address here always names a message file.
        DebugLog("UpdateTextFile LOCAL FILE");
        platform::OutsideFileRead file = ReadUpdateFile(address);
        if (!file.ok()) {
            DebugLog("UpdateLocalTextFile ERROR opening the file -> %s (%s)", shown.c_str(),
                std::string(platform::OutsideFileErrorText(file.error)).c_str());
            return false;
        }
        m_record.m_strLastRemoteMessage = std::move(file.text);
        m_record.SaveSettings(m_store);
        return true;
    }

    // While a download runs, the address is queued once: not when it is the running one, and not
    // when it already waits. The false result says nothing started now.
    if (m_shared.m_bDownloadBusy) {
        if (address != m_downloading && std::find(m_pending.begin(), m_pending.end(), address) == m_pending.end()) {
            DebugLog("UpdateTextFile - a download runs, %s follows it", shown.c_str());
            m_pending.push_back(address);
        }
        return false;
    }
    // The address starts now, so it leaves the queue and StartPending will not fetch it a second
    // time.
    std::erase(m_pending, address);
    m_worker->ReleaseResult();
    // Lets an unchanged file complete as THREAD_NOCHANGE_IGNORE, which ApplyDownload ignores;
    // OnTXTReadFileCompleted clears the flag again.
    m_worker->SetIgnoreUnchanged(true);
    if (m_worker->StartDownload(address, "") != CDownloadWorker::kStarted) {
        // A refused start records an unknown error and leaves the busy flag clear, so queued
        // addresses can still start. The function still returns true.
        WriteLastUpdateResult(kUpdateUnknownError);
    } else {
        m_shared.m_bDownloadBusy = true;
        m_downloading = address;
    }
    return true;
}

bool CRemoteUpdater::ApplyLocalUpdateFile(const std::string& path)
{
    platform::OutsideFileRead file = ReadUpdateFile(path);
    if (!file.ok()) {
        DebugLog("ApplyLocalUpdateFile ERROR reading the file (%s)",
            std::string(platform::OutsideFileErrorText(file.error)).c_str());
        WriteLastUpdateResult(kUpdateLocalFileError);
        m_host.NotifySheetReload();
        return false;
    }
    const std::string& text = file.text;
    // HTML and message texts fall to the default branch: nothing is applied or recorded, yet the
    // function returns true.
    switch (ClassifyUpdateText(text)) {
    case UpdateContent::List:
        NoteSuccessfulUpdate(m_record, m_store);
        WriteLastUpdateResult(ApplyListAndSave(m_record, m_store, text, kUpdateLocalList));
        // An open sheet would otherwise write its old list back over the new one.
        m_host.NotifySheetReload();
        break;
    case UpdateContent::Config:
        NoteSuccessfulUpdate(m_record, m_store);
        ApplyRemoteConfig(text);
        break;
    default:
        break;
    }
    return true;
}

void CRemoteUpdater::ApplyRemoteConfig(std::string_view text)
{
    WriteLastUpdateResult(ApplyConfigAndSave(m_record, m_store, text));
    m_host.NotifySheetReload();
}

void CRemoteUpdater::OnTXTReadFileCompleted(platform::WPARAM wParam, platform::LPARAM lParam)
{
    // The text is taken before ReleaseResult frees it. The busy flag and address are cleared
    // before ApplyDownload, so an update started from there can begin a new download.
    std::string text = m_worker->GetResultText();
    m_worker->ReleaseResult();
    m_worker->SetIgnoreUnchanged(false);
    m_shared.m_bDownloadBusy = false;
    // Cleared because a moved-from string is left in an unspecified state.
    std::string fetched = std::move(m_downloading);
    m_downloading.clear();

    DebugLog("OnTXTReadFileCompleted wParam = %i lParam = %i Message - %s", int(wParam), int(lParam), text.c_str());
    ApplyDownload(lParam, text, fetched);
    // Runs after ApplyDownload, so when that started a new download the queue waits for its
    // completion.
    StartPending();
}

void CRemoteUpdater::StartPending()
{
    // Each address leaves the queue before its attempt. An attempt that starts nothing (offline,
    // preview, local file, refused start) lets the loop move on, and one that starts a download
    // ends the loop.
    while (!m_shared.m_bDownloadBusy && !m_pending.empty()) {
        std::string address = std::move(m_pending.front());
        m_pending.pop_front();
        UpdateTextFile(address);
    }
}

void CRemoteUpdater::ApplyDownload(platform::LPARAM lParam, const std::string& text, const std::string& fetched)
{
    // An unchanged file under the ignore flag records nothing and does not reload the sheet.
    if (lParam == THREAD_NOCHANGE_IGNORE) {
        DebugLog("OnTXTReadFileCompleted *** THREAD_NOCHANGE_IGNORE ***");
        return;
    }
    // Every other status except kDownloadOk, THREAD_NOCHANGE included, is recorded as a connection
    // error.
    if (lParam != kDownloadOk) {
        std::string shown = CDownloadWorker::RedactAddress(fetched);
        std::string reason = m_worker->FailureReason();
        DebugLog("OnTXTReadFileCompleted - the download of %s failed: %s", shown.c_str(), reason.c_str());
        WriteLastUpdateResult(kUpdateConnectError);
        m_host.NotifySheetReload();
        return;
    }
    switch (ClassifyUpdateText(text)) {
    // The server answered with a web page rather than an update file.
    case UpdateContent::Html:
        DebugLog("OnTXTReadFileCompleted - was a DOC TYPE");
        WriteLastUpdateResult(kUpdateConfigNotFound);
        m_host.NotifySheetReload();
        break;
    case UpdateContent::List:
        DebugLog("OnTXTReadFileCompleted - was a QORSSL");
        NoteSuccessfulUpdate(m_record, m_store);
        WriteLastUpdateResult(ApplyListAndSave(m_record, m_store, text, kUpdateRemoteList));
        m_host.NotifySheetReload();
        break;
    case UpdateContent::Config:
        DebugLog("OnTXTReadFileCompleted - was a QOR-CFG");
        NoteSuccessfulUpdate(m_record, m_store);
        ApplyRemoteConfig(text);
        break;
    case UpdateContent::Other:
        DebugLog("OnTXTReadFileCompleted - was a REMOTE MESSAGE");
        m_record.m_strLastRemoteMessage = text;
        m_record.SaveSettings(m_store);
        // A message that the update address itself served is the update's answer: starting the
        // update again would fetch it again at once, without end.
        if (m_record.m_bEnableRemoteUpdate && IsUpdateDue() && fetched != m_record.m_strRemoteUpdateURL)
            RunRemoteUpdate(m_record.m_strRemoteUpdateURL);
        break;
    }
}

} // namespace qor
