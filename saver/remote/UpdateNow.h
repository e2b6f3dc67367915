#pragma once

#include "platform/EventLoop.h"
#include "saver/remote/DownloadWorker.h"
#include "saver/remote/RemoteUpdater.h"

#include <functional>
#include <memory>
#include <string>

namespace qor {

class CDownloadProcessState;
class CRegistryStore;
struct CSettingsRecord;

// An immediate update at an administrator's request (the Admin Options page, `qorctl update now`).
// Unlike the display window's update it runs the synchroniser without waiting for it, reports an
// unchanged file on the server, records every outcome and logs nothing. Its worker must report
// to the caller's window, which passes WM_DOWNLOAD_COMPLETE to OnCompleted.
class CUpdateNow {
public:
    struct Start {
        enum State {
            kRecorded,     // done at once (a local file); `code` is what was recorded
            kStarted,      // a download runs; OnCompleted follows
            kNoConnection, // nothing done
            kBusy,         // another download of this process runs; nothing done
            kRefused,      // the worker refused the address; nothing done
        } state;
        int code = -1;
    };

    // `onRecorded` runs after every recorded result (the page posts the sheet's reload there).
    CUpdateNow(CSettingsRecord& record, CRegistryStore& store, std::unique_ptr<CDownloadWorker> worker,
        CDownloadProcessState& shared, platform::ProcessStarter startProgram, std::function<void(int)> onRecorded);

    Start UpdateNow(const std::string& address);
    // Applies the finished download and returns the code recorded.
    int OnCompleted(platform::WPARAM wParam, platform::LPARAM lParam);

    CDownloadWorker& Worker() { return *m_worker; }

private:
    int Record(int code);
    int ApplyText(const std::string& text, int listCode);

    CSettingsRecord& m_record;
    CRegistryStore& m_store;
    std::unique_ptr<CDownloadWorker> m_worker;
    CDownloadProcessState& m_shared;
    platform::ProcessStarter m_startProgram;
    std::function<void(int)> m_onRecorded;
};

} // namespace qor
