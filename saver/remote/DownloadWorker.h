#pragma once

#include "platform/EventLoop.h"
#include "platform/HttpTransport.h"
#include "platform/NetworkState.h"
#include "platform/SaverProtocol.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace qor {

class CDownloadProcessState;

// The owner receives WM_DOWNLOAD_STAGE and WM_DOWNLOAD_PROGRESS as notices and must handle
// WM_DOWNLOAD_COMPLETE. (An image answer, once announced by WM_USER+120 and +121 that nobody
// handled, now completes as a refused type.)

// lParam of the completion.
enum DownloadStatus : int32_t {
    kDownloadOk = 0,
    kDownloadCannotOpen = 1,     // session, connection or request could not be opened
    kDownloadTypeRefused = 2,    // the content type is not one the worker takes
    kDownloadFailed = 4,         // not sent (name not resolved), or the transfer failed
    kDownloadNoContentType = 5,
    kDownloadCannotConnect = 6,  // refused or timed out
    THREAD_NOCHANGE = 7,         // same "Last-Modified" as the previous download; nothing read
    THREAD_NOCHANGE_IGNORE = 8,  // as 7, reported so when the owner asked to ignore unchanged files
};

// Fetches one web address on a thread of its own and posts the outcome to its owner's window.
// The owner sets the notify window once, calls StartDownload, and on WM_DOWNLOAD_COMPLETE reads
// GetResultText and calls ReleaseResult. Destroying the worker cancels a transfer that still runs
// and waits for its thread.
class CDownloadWorker {
public:
    enum StartResult { kStarted = 0, kRefusedBusy = 1, kRefusedAddress = 2 };

    // The result buffer without a declared length; a body never keeps more than this less one byte.
    static constexpr size_t kDefaultBufferBytes = 1'024'000;
    static constexpr size_t kMaxBodyBytes = kDefaultBufferBytes - 1;
    static constexpr std::string_view kUserAgent = "Internet Explorer";
    static constexpr std::chrono::milliseconds kNoProgressLimit { 60000 };

    struct Address {
        platform::HttpScheme scheme = platform::HttpScheme::Http;
        std::string host;
        uint16_t port = 0;
        bool portValid = true;
        std::string path;
        std::string userName;
        std::string password;
    };

    CDownloadWorker(platform::EventLoop& loop, std::unique_ptr<platform::HttpTransport> transport,
        const platform::NetworkState& network, CDownloadProcessState& shared);
    ~CDownloadWorker();
    CDownloadWorker(const CDownloadWorker&) = delete;
    CDownloadWorker& operator=(const CDownloadWorker&) = delete;

    // Also clears the ignore-unchanged flag.
    void SetNotifyWindow(platform::TargetId window);
    void SetIgnoreUnchanged(bool ignore) { m_bIgnoreUnchanged = ignore; }
    bool IgnoreUnchanged() const { return m_bIgnoreUnchanged; }

    int StartDownload(std::string_view address, std::string_view referrer);
    // The body up to its first zero byte; empty when there is no result.
    std::string GetResultText() const;
    void ReleaseResult();
    // Why the last transfer failed, in words (the transport's own where it gave some); empty
    // after a success or an unchanged file, and while a transfer runs.
    std::string FailureReason() const;
    // Closes the session once no transfer runs (at the end of one that still does).
    void CloseSession();
    bool IsConnected() const { return m_network.IsConnected(); }

    // The limits of every later transfer; the defaults suit real servers, tests shorten them.
    void SetNoProgressLimit(std::chrono::milliseconds limit) { m_noProgressLimit = limit; }

    // The parts of an address as StartDownload reads it; nullopt when it is refused (not
    // "http...", shorter than seven characters, or without a host).
    static std::optional<Address> SplitAddress(std::string_view address);
    // The address with the password of its credentials replaced, for the trace.
    static std::string RedactAddress(std::string_view address);

private:
    class Receiver;
    struct Job {
        std::string address; // as the owner gave it: the key of what the process remembers
        platform::HttpRequest request;
        bool ignoreUnchanged = false;
        platform::TargetId window = platform::kNoTarget;
    };

    void Transfer(Job job);
    void Post(platform::TargetId window, uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam);

    platform::EventLoop& m_loop;
    std::unique_ptr<platform::HttpTransport> m_transport;
    const platform::NetworkState& m_network;
    CDownloadProcessState& m_shared;

    platform::TargetId m_window = platform::kNoTarget;
    bool m_bIgnoreUnchanged = false;
    std::string m_referrer;
    std::chrono::milliseconds m_noProgressLimit = kNoProgressLimit;
    std::chrono::milliseconds m_totalLimit { std::chrono::minutes(10) };

    mutable std::mutex m_mutex; // guards the fields below, shared with the transfer thread
    bool m_running = false;
    bool m_hasResult = false;
    bool m_closeSessionAfterTransfer = false;
    std::string m_result;
    std::string m_failure;

    std::atomic<bool> m_cancel { false };
    std::thread m_thread;
};

} // namespace qor
