/*
 * Runs "update now" to completion inside the command. It builds a CDownloadWorker that posts to
 * WaitLoop, hands the worker to CUpdateNow and starts the update. When a download begins, the loop
 * runs until the worker's completion message arrives. Completion passes that message to
 * CUpdateNow::OnCompleted and stops the loop, and the code it returns decides the exit status. The
 * worker must be registered with the loop before CUpdateNow takes it, so Completion reaches the
 * update through a pointer that is filled in afterwards.
 */
#include "tools/ctl/UpdateCommands.h"

#include "platform/EventLoop.h"
#include "platform/HttpTransport.h"
#include "platform/NetworkState.h"
#include "platform/Processes.h"
#include "saver/remote/DownloadProcessState.h"
#include "saver/remote/DownloadWorker.h"
#include "saver/remote/UpdateNow.h"
#include "saver/remote/UpdateResult.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <ostream>

namespace qor::ctl {

namespace {

constexpr int kExitFailed = 1;

// Just enough of an event loop for a command that waits for one download: posted messages,
// delivered in order on the waiting thread. No timers.
class WaitLoop final : public platform::EventLoop {
public:
    platform::TargetId Register(platform::MessageTarget& target) override
    {
        // Keeps only one target: a second Register replaces the first, and every id handed out is
        // 1.
        m_target = &target;
        return 1;
    }
    void Unregister(platform::TargetId) override { m_target = nullptr; }
    bool SetTimer(platform::TargetId, uint32_t, uint32_t) override { return false; }
    void KillTimer(platform::TargetId, uint32_t) override { }
    int64_t MonotonicMs() const override { return 0; }

    // Only the queue push is locked, so this can be called from another thread while Run waits;
    // notify_one wakes that waiting Run.
    void PostMessage(platform::TargetId, uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_posted.push_back({ message, wParam, lParam });
        }
        m_arrived.notify_one();
    }

    // Run blocks until a message is posted. Quit takes effect only after the current message has
    // been delivered, because the flag is checked once per pass.
    void Run() override
    {
        m_running = true;
        while (m_running) {
            Posted next;
            {
                std::unique_lock lock(m_mutex);
                m_arrived.wait(lock, [&] { return !m_posted.empty(); });
                next = m_posted.front();
                m_posted.pop_front();
            }
            // Messages that arrive after Unregister are taken off the queue and dropped.
            if (m_target)
                m_target->OnMessage(next.message, next.wParam, next.lParam);
        }
    }
    void Quit() override { m_running = false; }

private:
    struct Posted {
        uint32_t message;
        platform::WPARAM wParam;
        platform::LPARAM lParam;
    };
    platform::MessageTarget* m_target = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<Posted> m_posted;
    bool m_running = false;
};

// Waits for the worker's completion and hands it to the update.
class Completion final : public platform::MessageTarget {
public:
    // Holds a reference to the pointer rather than a copy of it, so it sees the CUpdateNow
    // assigned after construction.
    Completion(platform::EventLoop& loop, CUpdateNow*& update) : m_loop(loop), m_update(update) { }
    void OnTimer(uint32_t) override { }
    void OnMessage(uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam) override
    {
        if (message != WM_DOWNLOAD_COMPLETE)
            return;
        code = m_update->OnCompleted(wParam, lParam);
        m_loop.Quit();
    }
    // Stays -1 until a WM_DOWNLOAD_COMPLETE message is handled.
    int code = -1;

private:
    platform::EventLoop& m_loop;
    CUpdateNow*& m_update;
};

} // namespace

int RunUpdate(CtlContext& context, CtlArguments arguments)
{
    if (arguments.size() != 1 || arguments[0] != "now")
        return context.Fail("usage: qorctl update now");

    CSettingsRecord record = context.Load();
    if (record.m_strRemoteUpdateURL.empty()) {
        context.err << "qorctl: RemoteUpdateURL is not set; nothing to update from\n";
        return kExitFailed;
    }

    WaitLoop loop;
    CDownloadProcessState shared;
    CUpdateNow* pointer = nullptr;
    Completion completion(loop, pointer);
    auto worker = std::make_unique<CDownloadWorker>(loop, platform::CreateHttpTransport(),
        platform::SystemNetworkState(), shared);
    // The worker receives the target id here, before it is moved into CUpdateNow.
    worker->SetNotifyWindow(loop.Register(completion));
    CUpdateNow update(record, context.store, std::move(worker), shared, &platform::StartDetached, nullptr);
    pointer = &update;

    // The redacted address is used only in messages on the error stream; UpdateNow gets the full
    // URL.
    std::string shown = CDownloadWorker::RedactAddress(record.m_strRemoteUpdateURL);
    CUpdateNow::Start start = update.UpdateNow(record.m_strRemoteUpdateURL);
    int code = start.code;
    // kRecorded keeps start.code without running the loop, and kStarted replaces it with the
    // completion's code. The other states exit 1 without printing LastUpdateResult.
    switch (start.state) {
    case CUpdateNow::Start::kRecorded:
        break;
    case CUpdateNow::Start::kStarted:
        loop.Run();
        code = completion.code;
        if (std::string reason = update.Worker().FailureReason(); !reason.empty())
            context.err << "qorctl: fetching " << shown << " failed: " << reason << '\n';
        break;
    case CUpdateNow::Start::kNoConnection:
        context.err << "qorctl: the system reports no network connection; nothing was fetched\n";
        return kExitFailed;
    case CUpdateNow::Start::kBusy:
        context.err << "qorctl: another update is under way\n";
        return kExitFailed;
    case CUpdateNow::Start::kRefused:
        context.err << "qorctl: " << shown << " is not a web address that can be fetched\n";
        return kExitFailed;
    }
    context.out << record.m_strLastUpdateResult << '\n';
    return IsUpdateSuccess(code) ? kExitOk : kExitFailed;
}

} // namespace qor::ctl
