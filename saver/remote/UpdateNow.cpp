/*
 * Runs an administrator's immediate update and records its outcome. UpdateNow first starts the
 * directory synchroniser without waiting for it when it is enabled. It then either reads and
 * applies a local file at once, or hands a web address to the worker and sets the busy flag in the
 * shared download state. OnCompleted later takes the worker's text, clears that flag and applies
 * the text the same way. Every recorded code goes through Record, which writes LastUpdateResult
 * and then calls the owner's callback.
 */
#include "saver/remote/UpdateNow.h"

#include "saver/remote/DownloadProcessState.h"
#include "saver/remote/UpdateFile.h"
#include "saver/remote/UpdateResult.h"
#include "saver/settings/SettingsRecord.h"

namespace qor {

CUpdateNow::CUpdateNow(CSettingsRecord& record, CRegistryStore& store, std::unique_ptr<CDownloadWorker> worker,
    CDownloadProcessState& shared, platform::ProcessStarter startProgram, std::function<void(int)> onRecorded)
    : m_record(record)
    , m_store(store)
    , m_worker(std::move(worker))
    , m_shared(shared)
    , m_startProgram(std::move(startProgram))
    , m_onRecorded(std::move(onRecorded))
{
}

// Writes before calling back, so the callback sees the new LastUpdateResult.
int CUpdateNow::Record(int code)
{
    WriteLastUpdateResult(m_record, m_store, code);
    if (m_onRecorded)
        m_onRecorded(code);
    return code;
}

// A text that is neither page, list nor configuration is no update: recorded as such, from a file
// as from the web.
int CUpdateNow::ApplyText(const std::string& text, int listCode)
{
    switch (ClassifyUpdateText(text)) {
    case UpdateContent::Html:
        return Record(kUpdateConfigNotFound);
    case UpdateContent::List:
        // The success time is noted before the save, so it moves on even when the save then fails.
        NoteSuccessfulUpdate(m_record, m_store);
        return Record(ApplyListAndSave(m_record, m_store, text, listCode));
    case UpdateContent::Config:
        NoteSuccessfulUpdate(m_record, m_store);
        return Record(ApplyConfigAndSave(m_record, m_store, text));
    case UpdateContent::Other:
        break;
    }
    return Record(kUpdateNotConfig);
}

CUpdateNow::Start CUpdateNow::UpdateNow(const std::string& address)
{
    if (m_record.m_bEnableDirSync == 1)
        m_startProgram({ std::string(CRemoteUpdater::kDirSyncProgram) });

    if (!IsWebAddress(address)) {
        platform::OutsideFileRead file = ReadUpdateFile(address);
        if (!file.ok())
            return { Start::kRecorded, Record(kUpdateLocalFileError) };
        const std::string& text = file.text;
        // A page read from a file is no configuration either.
        if (ClassifyUpdateText(text) == UpdateContent::Html)
            return { Start::kRecorded, Record(kUpdateNotConfig) };
        return { Start::kRecorded, ApplyText(text, kUpdateLocalList) };
    }

    if (!m_worker->IsConnected())
        return { Start::kNoConnection };
    // The flag is shared with the process's other downloads and is set only once the worker has
    // accepted the address, so a refusal leaves it clear.
    if (m_shared.m_bDownloadBusy)
        return { Start::kBusy };
    if (m_worker->StartDownload(address, "") != CDownloadWorker::kStarted)
        return { Start::kRefused };
    m_shared.m_bDownloadBusy = true;
    return { Start::kStarted };
}

int CUpdateNow::OnCompleted(platform::WPARAM, platform::LPARAM lParam)
{
    // The text is taken before the result is released, and the busy flag is cleared before
    // anything is applied, so a failed apply does not block the next download.
    std::string text = m_worker->GetResultText();
    m_worker->ReleaseResult();
    m_worker->CloseSession();
    m_shared.m_bDownloadBusy = false;

    if (lParam == THREAD_NOCHANGE) {
        NoteSuccessfulUpdate(m_record, m_store);
        return Record(kUpdateNoChangeOnServer);
    }
    if (lParam != kDownloadOk)
        return Record(kUpdateConnectError);
    return ApplyText(text, kUpdateRemoteList);
}

} // namespace qor
