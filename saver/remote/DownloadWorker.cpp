/*
 * Runs one HTTP download at a time on its own thread and reports to a window through posted
 * messages. StartDownload splits the address, claims the worker under the mutex and starts
 * Transfer. Transfer opens the session if needed and runs the request through a Receiver, which
 * vets the response head and caps the body. It then records the status and reason and posts
 * WM_DOWNLOAD_COMPLETE. The body stays in m_result for GetResultText until ReleaseResult clears
 * it. Last-Modified texts are shared with other workers through CDownloadProcessState.
 */
#include "saver/remote/DownloadWorker.h"

#include "platform/PercentEncoding.h"
#include "common/trace/TraceRedaction.h"
#include "saver/remote/DownloadProcessState.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace qor {

using platform::HttpError;
using platform::HttpResponseHead;
using platform::HttpResult;
using platform::HttpScheme;

namespace {

// The transfer keeps its headers in buffers of these sizes: a longer header does not fit and counts as unread.
constexpr size_t kContentTypeBuffer = 512;
// A Last-Modified or Content-Length at or over its buffer size is ignored, while an overlong
// content type is refused.
constexpr size_t kLastModifiedBuffer = 256;
constexpr size_t kContentLengthBuffer = 32;

enum class Kind { Text, Jpeg, Gif };

// Case-sensitive, as servers send these words in lower case.
std::optional<Kind> Classify(std::string_view contentType)
{
    auto has = [&](std::string_view word) { return contentType.find(word) != std::string_view::npos; };
    // A type containing none of the four words is unclassified. "jpeg" wins over the others, then
    // "text" or "octet-stream"; Gif is left only for a type that has "gif" and none of the rest.
    if (!has("jpeg") && !has("octet-stream") && !has("gif") && !has("text"))
        return std::nullopt;
    if (has("jpeg"))
        return Kind::Jpeg;
    if (has("text") || has("octet-stream"))
        return Kind::Text;
    return Kind::Gif;
}

std::optional<uint64_t> ParseLength(std::string_view text)
{
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // Only a whole run of decimal digits passes: "12" does, but "12 ", "-1" and a value beyond
    // uint64 range do not.
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// A port written after the host name; the bracketed form holds an IPv6 address.
void SplitPort(CDownloadWorker::Address& address)
{
    std::string& host = address.host;
    size_t colon = std::string::npos;
    // For "[::1]:8080" the colon after the bracket splits off the port; a bracketed host without a
    // port keeps its inner colons.
    if (host.starts_with('[')) {
        size_t close = host.find(']');
        if (close != std::string::npos && close + 1 < host.size() && host[close + 1] == ':')
            colon = close + 1;
    } else {
        // Otherwise the last colon splits: "host:80" gives host "host" and port 80.
        colon = host.rfind(':');
    }
    if (colon == std::string::npos)
        return;
    std::string_view text = std::string_view(host).substr(colon + 1);
    host.resize(colon);
    if (text.empty())
        return;
    std::optional<uint64_t> port = ParseLength(text);
    // A port outside 1..65535, or one with non-digits, clears portValid, and StartDownload then
    // sends an empty host.
    address.portValid = port && *port >= 1 && *port <= 65535;
    address.port = address.portValid ? uint16_t(*port) : 0;
}

// Maps a transport failure that came before any response head to a download status.
int StatusOfFailure(HttpError error)
{
    switch (error) {
    case HttpError::BadAddress:
        return kDownloadCannotOpen;
    case HttpError::CannotConnect:
        return kDownloadCannotConnect;
    default:
        return kDownloadFailed;
    }
}

} // namespace

// Takes the response on the transfer thread: decides from the head whether the body is wanted
// and keeps at most what the result buffer holds.
class CDownloadWorker::Receiver final : public platform::HttpResponseSink {
public:
    Receiver(CDownloadWorker& worker, const Job& job)
        : m_worker(worker)
        , m_job(job)
    {
    }

    bool OnResponseHead(const HttpResponseHead& head) override
    {
        // Marks that a response arrived, so Status uses the Receiver's own verdict instead of the
        // transport error.
        m_headSeen = true;
        // Posted before any check, so the window sees it even for a response that is refused.
        m_worker.Post(m_job.window, WM_DOWNLOAD_PROGRESS, 3, 0);
        if (!head.contentType)
            return Refuse(kDownloadNoContentType, "the response has no content type");
        if (head.contentType->size() >= kContentTypeBuffer)
            return Refuse(kDownloadNoContentType, "the response's content type is too long to read");
        std::optional<Kind> kind = Classify(*head.contentType);
        // An image has no reader in this program: it ends as a refused type rather than unanswered.
        if (!kind || *kind != Kind::Text)
            return Refuse(kDownloadTypeRefused, "the content type \"" + *head.contentType + "\" is not accepted");

        if (head.lastModified && !head.lastModified->empty() && head.lastModified->size() < kLastModifiedBuffer) {
            // The same Last-Modified as this address's last complete download means nothing new:
            // the body is not read, and the status is THREAD_NOCHANGE.
            if (*head.lastModified == m_worker.m_shared.LastModified(m_job.address))
                return Refuse(THREAD_NOCHANGE);
            // Remembered only once the whole body is in: a retry after a failed transfer reads it.
            m_lastModified = *head.lastModified;
        }

        // Without a usable Content-Length, the buffer may take up to kMaxBodyBytes.
        m_capacity = kMaxBodyBytes;
        if (head.contentLength && head.contentLength->size() < kContentLengthBuffer) {
            if (std::optional<uint64_t> declared = ParseLength(*head.contentLength)) {
                // A declared length beyond the bound is refused before anything is allocated.
                if (*declared > kMaxBodyBytes)
                    return Refuse(kDownloadFailed,
                        "the declared length of " + std::to_string(*declared) + " bytes is over the limit of "
                            + std::to_string(kMaxBodyBytes) + " bytes");
                // A declared length caps the bytes kept; a declared 0 makes the return below
                // false, so no body is read.
                m_capacity = size_t(*declared);
                m_declared = *declared;
                m_lengthDeclared = true;
            }
        }
        {
            // The old result is dropped and m_hasResult is set under the mutex that GetResultText
            // and ReleaseResult also take.
            std::lock_guard lock(m_worker.m_mutex);
            m_worker.m_result.clear();
            m_worker.m_result.reserve(m_capacity);
            m_worker.m_hasResult = true;
        }
        m_worker.Post(m_job.window, WM_DOWNLOAD_PROGRESS, 4, 0);
        return m_capacity > 0;
    }

    bool OnBodyData(std::string_view data) override
    {
        // Bytes beyond the capacity are dropped, so m_kept never exceeds m_capacity and the
        // subtraction cannot wrap.
        size_t take = std::min(data.size(), m_capacity - m_kept);
        {
            std::lock_guard lock(m_worker.m_mutex);
            m_worker.m_result.append(data.data(), take);
        }
        m_kept += take;
        // Progress carries the bytes kept and the declared length, which is 0 when none was
        // declared.
        m_worker.Post(m_job.window, WM_DOWNLOAD_PROGRESS, m_kept, platform::LPARAM(m_declared));
        bool more = m_kept < m_capacity; // what does not fit is not read
        // Without a declared length, a full buffer may have cut the body short.
        if (!more && !m_lengthDeclared)
            m_truncated = true;
        return more;
    }

    int Status(const HttpResult& result) const
    {
        // No head was seen, so the failure came from the transport and is mapped by
        // StatusOfFailure.
        if (!m_headSeen)
            return StatusOfFailure(result.error);
        // A refusal made at the head wins over whatever the transport reports after the abort.
        if (m_status != kDownloadOk)
            return m_status;
        // The head was accepted, so a transport error during the body makes this a plain failure.
        return result.error == HttpError::None ? kDownloadOk : kDownloadFailed;
    }

    // Why the transfer failed, in words for the trace and the administrator; empty on success.
    std::string Reason(const HttpResult& result) const
    {
        if (!m_reason.empty())
            return m_reason;
        // There is no reason for a refusal given without words (THREAD_NOCHANGE) or for a success.
        if (m_status != kDownloadOk || result.error == HttpError::None)
            return {};
        std::string reason(platform::HttpErrorName(result.error));
        if (!result.detail.empty())
            reason += ": " + result.detail;
        return reason;
    }

    // The "Last-Modified" text to remember for the address: only for a body read whole.
    std::optional<std::string> CompleteLastModified(int status) const
    {
        // A failed status or a truncated body keeps the old Last-Modified, so the next try fetches
        // the address again.
        if (status != kDownloadOk || m_truncated || !m_lastModified)
            return std::nullopt;
        return m_lastModified;
    }

    size_t kept() const { return m_kept; }

private:
    // Returning false stops the transfer; the status and reason are read after Get returns.
    bool Refuse(int status, std::string reason = {})
    {
        m_status = status;
        m_reason = std::move(reason);
        return false;
    }

    CDownloadWorker& m_worker;
    const Job& m_job;
    bool m_headSeen = false;
    bool m_lengthDeclared = false;
    bool m_truncated = false;
    int m_status = kDownloadOk;
    std::string m_reason;
    std::optional<std::string> m_lastModified;
    size_t m_capacity = 0;
    size_t m_kept = 0;
    uint64_t m_declared = 0;
};

CDownloadWorker::CDownloadWorker(platform::EventLoop& loop, std::unique_ptr<platform::HttpTransport> transport,
    const platform::NetworkState& network, CDownloadProcessState& shared)
    : m_loop(loop)
    , m_transport(std::move(transport))
    , m_network(network)
    , m_shared(shared)
{
}

CDownloadWorker::~CDownloadWorker()
{
    // Asks a running transfer to stop through the request's cancel flag before waiting for its
    // thread.
    m_cancel = true;
    if (m_thread.joinable())
        m_thread.join();
}

void CDownloadWorker::SetNotifyWindow(platform::TargetId window)
{
    m_window = window;
    // A new window starts without ignoring unchanged downloads.
    m_bIgnoreUnchanged = false;
}

std::optional<CDownloadWorker::Address> CDownloadWorker::SplitAddress(std::string_view address)
{
    if (address.size() < 7 || address.substr(0, 4) != "http")
        return std::nullopt;
    Address parts;
    // The first seven characters are taken to be "http://"; "https://" is one longer.
    std::string_view rest = address.substr(7);
    if (address.starts_with("https://")) {
        parts.scheme = HttpScheme::Https;
        rest = address.substr(8);
    }
    size_t slash = rest.find('/');
    std::string_view host = rest.substr(0, slash);
    if (slash != std::string_view::npos)
        parts.path = rest.substr(slash);
    // Credentials are taken only when the host part has both ":" and "@": "user:pa%40ss@host"
    // gives user "user", password "pa@ss" and host "host".
    if (host.find(':') != std::string_view::npos && host.find('@') != std::string_view::npos) {
        size_t colon = host.find(':');
        // A "@", ":" or "/" in the credentials is written percent-encoded in the address.
        parts.userName = platform::PercentDecoded(host.substr(0, colon));
        std::string_view remainder = host.substr(colon + 1);
        size_t at = remainder.find('@');
        parts.password = platform::PercentDecoded(remainder.substr(0, at));
        // When the "@" comes before the first colon, as in "u@h:80", none follows it, so the host
        // becomes empty and the address is refused below.
        host = at == std::string_view::npos ? std::string_view() : remainder.substr(at + 1);
    }
    parts.host = host;
    SplitPort(parts);
    if (parts.host.empty())
        return std::nullopt;
    return parts;
}

std::string CDownloadWorker::RedactAddress(std::string_view address)
{
    return RedactSecrets(address);
}

int CDownloadWorker::StartDownload(std::string_view address, std::string_view referrer)
{
    std::optional<Address> parts = SplitAddress(address);
    if (!parts)
        return kRefusedAddress;
    {
        std::lock_guard lock(m_mutex);
        // One transfer at a time: a start is refused while a result is unreleased, while a
        // transfer runs, or while no window is set to notify.
        if (m_hasResult || m_running || m_window == platform::kNoTarget)
            return kRefusedBusy;
        m_running = true;
        m_failure.clear();
    }
    // The previous thread has posted its completion and is ending.
    if (m_thread.joinable())
        m_thread.join();

    m_referrer = referrer;
    Job job;
    job.address = address;
    // The job carries its own window and ignore flag, so a SetNotifyWindow call during the
    // transfer does not change where it reports.
    job.window = m_window;
    job.ignoreUnchanged = m_bIgnoreUnchanged;
    platform::HttpRequest& request = job.request;
    request.scheme = parts->scheme;
    // An invalid port leaves the host empty, and Transfer reports it as kDownloadCannotOpen.
    request.host = parts->portValid ? parts->host : std::string();
    request.port = parts->port;
    request.path = parts->path;
    request.userName = parts->userName;
    request.password = parts->password;
    request.userAgent = kUserAgent;
    request.referrer = m_referrer;
    request.http10 = true;
    request.noCache = true;
    request.noProgressLimit = m_noProgressLimit;
    request.totalLimit = m_totalLimit;
    // The transport watches m_cancel, which the destructor sets.
    request.cancel = &m_cancel;

    try {
        // Transfer takes the job by value, and the Receiver refers to that copy for the whole
        // transfer.
        m_thread = std::thread([this, job = std::move(job)]() mutable { Transfer(std::move(job)); });
    } catch (const std::system_error&) {
        // No thread to be had (the system's limit): refused like a busy worker, nothing runs.
        std::lock_guard lock(m_mutex);
        // m_running is reset so that a later StartDownload is not refused; the failure reason
        // stays empty.
        m_running = false;
        return kRefusedBusy;
    }
    return kStarted;
}

void CDownloadWorker::Transfer(Job job)
{
    int status = kDownloadOk;
    size_t received = 0;
    std::string reason;
    // The session is opened on the transfer thread and kept across downloads until CloseSession.
    if (!m_transport->HasSession()) {
        Post(job.window, WM_DOWNLOAD_STAGE, 1, 0);
        if (!m_transport->OpenSession()) {
            status = kDownloadCannotOpen;
            reason = "the internet session could not be opened";
        }
    }
    if (status == kDownloadOk) {
        Post(job.window, WM_DOWNLOAD_STAGE, 2, 0);
        if (job.request.host.empty()) {
            status = kDownloadCannotOpen;
            reason = "the port in the address is not a port number";
        } else {
            Receiver receiver(*this, job);
            HttpResult result = m_transport->Get(job.request, receiver);
            status = receiver.Status(result);
            reason = receiver.Reason(result);
            received = receiver.kept();
            if (std::optional<std::string> lastModified = receiver.CompleteLastModified(status))
                m_shared.SetLastModified(job.address, std::move(*lastModified));
        }
    }
    // A caller that asked to ignore unchanged files gets THREAD_NOCHANGE_IGNORE instead.
    if (status == THREAD_NOCHANGE && job.ignoreUnchanged)
        status = THREAD_NOCHANGE_IGNORE;

    {
        std::lock_guard lock(m_mutex);
        m_failure = std::move(reason);
        // A CloseSession call made during the transfer is carried out here, once the request has
        // finished.
        if (m_closeSessionAfterTransfer)
            m_transport->CloseSession();
        m_closeSessionAfterTransfer = false;
        // m_running is cleared before the completion is posted, so the window's handler can start
        // the next download, unless a body result is still held.
        m_running = false;
    }
    // The completion carries the bytes kept as wParam and the status as lParam.
    Post(job.window, WM_DOWNLOAD_COMPLETE, received, status);
}

void CDownloadWorker::Post(platform::TargetId window, uint32_t message, platform::WPARAM wParam,
    platform::LPARAM lParam)
{
    m_loop.PostMessage(window, message, wParam, lParam);
}

std::string CDownloadWorker::FailureReason() const
{
    std::lock_guard lock(m_mutex);
    return m_failure;
}

std::string CDownloadWorker::GetResultText() const
{
    std::lock_guard lock(m_mutex);
    if (!m_hasResult)
        return {};
    // The copy stops at the first NUL byte of the body.
    return std::string(m_result.c_str());
}

void CDownloadWorker::ReleaseResult()
{
    std::lock_guard lock(m_mutex);
    m_hasResult = false;
    // Swapping with an empty string frees the buffer, which clear would keep.
    std::string().swap(m_result);
}

void CDownloadWorker::CloseSession()
{
    std::lock_guard lock(m_mutex);
    // During a transfer the close is deferred to its end; otherwise it happens now.
    if (m_running)
        m_closeSessionAfterTransfer = true;
    else
        m_transport->CloseSession();
}

} // namespace qor
