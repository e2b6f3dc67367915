#include "platform/win32/WinInetHttpTransport.h"

#include "platform/win32/WideText.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace qor::platform::win32 {

namespace {

using SteadyClock = std::chrono::steady_clock;

using Abort = HttpAbort;

int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now().time_since_epoch()).count();
}

// What WinInet's status callback reports of a transfer. Shared, because a request's send may
// outlive the transfer that gave up on it (see SendRequest).
struct TransferState {
    std::atomic<int64_t> lastProgress { NowMs() };
    std::atomic<size_t> headBytes { 0 };
    // Some WinInet implementations (Wine's) report every body read as a response received too:
    // once the head is read, what arrives is body and does not count against the head's limit.
    std::atomic<bool> readingBody { false };
    std::atomic<bool> connected { false };

    void Progress() { lastProgress = NowMs(); }
};

// Keeps the limits that WinInet's blocking calls cannot: it wakes often, and when a limit passes
// it closes the transfer's handles, which ends the call that waits on them where WinInet allows.
class Watchdog {
public:
    Watchdog(const HttpRequest& request, size_t maxHeadBytes, std::shared_ptr<TransferState> state)
        : m_request(request)
        , m_maxHeadBytes(maxHeadBytes)
        , m_state(std::move(state))
        , m_thread([this] { Watch(); })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
        Release();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // The handles of the request under way; the watchdog may close them from its thread.
    void Attach(HINTERNET connection, HINTERNET request)
    {
        std::lock_guard lock(m_mutex);
        m_connection = connection;
        m_handle = request;
    }
    // Closes the handles unless the watchdog already has.
    void Release()
    {
        std::lock_guard lock(m_mutex);
        CloseHandles();
    }
    // The same, waiting for the close: the next request of a redirection must not meet the
    // connection of this one still in use.
    void ReleaseNow()
    {
        std::lock_guard lock(m_mutex);
        if (m_handle)
            InternetCloseHandle(m_handle);
        if (m_connection)
            InternetCloseHandle(m_connection);
        m_handle = nullptr;
        m_connection = nullptr;
    }

    Abort Reason() const { return m_abort; }

private:
    void CloseHandles()
    {
        if (!m_handle && !m_connection)
            return;
        // Closing a request may read the rest of its body first (to keep the connection for reuse):
        // not on the transfer's time. The callbacks that closing sends still reach the state.
        std::thread([handle = m_handle, connection = m_connection, state = m_state] {
            if (handle)
                InternetCloseHandle(handle);
            if (connection)
                InternetCloseHandle(connection);
        }).detach();
        m_handle = nullptr;
        m_connection = nullptr;
    }

    void Watch()
    {
        const int64_t start = NowMs();
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            m_wake.wait_for(lock, std::chrono::milliseconds(50));
            if (m_stop)
                return;
            int64_t now = NowMs();
            Abort abort = Abort::None;
            if (m_request.cancel && m_request.cancel->load())
                abort = Abort::Cancelled;
            else if (m_state->headBytes > m_maxHeadBytes)
                abort = Abort::HeadersTooLarge;
            else if (now - m_state->lastProgress >= m_request.noProgressLimit.count())
                abort = Abort::NoProgress;
            else if (now - start >= m_request.totalLimit.count())
                abort = Abort::TimedOut;
            if (abort != Abort::None) {
                m_abort = abort;
                CloseHandles();
                return;
            }
        }
    }

    const HttpRequest& m_request;
    const size_t m_maxHeadBytes;
    std::shared_ptr<TransferState> m_state;
    std::atomic<Abort> m_abort { Abort::None };
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    HINTERNET m_connection = nullptr;
    HINTERNET m_handle = nullptr;
    std::thread m_thread;
};

void CALLBACK OnStatus(HINTERNET, DWORD_PTR context, DWORD status, void* information, DWORD length)
{
    if (context == 0)
        return;
    TransferState& state = *reinterpret_cast<TransferState*>(context);
    switch (status) {
    case INTERNET_STATUS_CONNECTED_TO_SERVER:
        state.connected = true;
        state.Progress();
        break;
    case INTERNET_STATUS_RESPONSE_RECEIVED:
        if (information && length >= sizeof(DWORD) && !state.readingBody)
            state.headBytes += *static_cast<DWORD*>(information);
        state.Progress();
        break;
    default:
        break;
    }
}

// A request's send, on a thread of its own. Closing a request's handle does not end every
// implementation's blocking send (Wine's reads a response head for as long as the server sends
// one), so the transfer waits for the send only while the watchdog allows; a send it gave up on
// ends in its own time, holding the state its callbacks reach.
struct PendingSend {
    std::shared_ptr<TransferState> state;
    HINTERNET handle = nullptr;
    std::wstring headers;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    DWORD error = 0;
};

// ERROR_SUCCESS when the request was sent and its response head read; otherwise the error, or
// ERROR_INTERNET_OPERATION_CANCELLED when the watchdog ended the wait.
DWORD SendRequest(const Watchdog& watchdog, std::shared_ptr<PendingSend> send)
{
    std::thread([send] {
        BOOL sent = HttpSendRequestW(send->handle, send->headers.c_str(), DWORD(send->headers.size()), nullptr, 0);
        DWORD error = sent ? ERROR_SUCCESS : GetLastError();
        {
            std::lock_guard lock(send->mutex);
            send->done = true;
            send->error = error;
        }
        send->finished.notify_all();
    }).detach();

    std::unique_lock lock(send->mutex);
    while (!send->done && watchdog.Reason() == Abort::None)
        send->finished.wait_for(lock, std::chrono::milliseconds(50));
    return send->done ? send->error : DWORD(ERROR_INTERNET_OPERATION_CANCELLED);
}

// One place a request goes to; redirections replace it.
struct Target {
    HttpScheme scheme = HttpScheme::Http;
    std::wstring host;
    INTERNET_PORT port = 0;
    std::wstring path;
};

std::optional<std::wstring> QueryHeader(HINTERNET request, DWORD which)
{
    DWORD size = 0;
    DWORD index = 0;
    HttpQueryInfoW(request, which, nullptr, &size, &index);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0)
        return std::nullopt;
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    index = 0;
    if (!HttpQueryInfoW(request, which, text.data(), &size, &index))
        return std::nullopt;
    text.resize(size / sizeof(wchar_t));
    return text;
}

std::optional<std::string> QueryHeaderText(HINTERNET request, DWORD which)
{
    std::optional<std::wstring> text = QueryHeader(request, which);
    if (!text)
        return std::nullopt;
    return Utf8FromWide(*text);
}

// The next target after a redirection to `location`, or nothing when it cannot be followed.
std::optional<Target> Redirected(const Target& from, const std::wstring& location)
{
    Target next = from;
    if (location.starts_with(L"//")) {
        return Redirected(from, (from.scheme == HttpScheme::Https ? L"https:" : L"http:") + location);
    }
    if (location.starts_with(L"/")) {
        next.path = location;
        return next;
    }
    if (location.find(L"://") == std::wstring::npos) {
        // Relative to the folder of the current path.
        size_t slash = from.path.rfind(L'/');
        next.path = (slash == std::wstring::npos ? L"/" : from.path.substr(0, slash + 1)) + location;
        return next;
    }
    URL_COMPONENTSW parts {};
    parts.dwStructSize = sizeof parts;
    wchar_t host[INTERNET_MAX_HOST_NAME_LENGTH + 1] = {};
    parts.lpszHostName = host;
    parts.dwHostNameLength = INTERNET_MAX_HOST_NAME_LENGTH + 1;
    parts.dwUrlPathLength = 1; // pointers into `location`
    parts.dwExtraInfoLength = 1;
    parts.dwUserNameLength = 1;
    if (!InternetCrackUrlW(location.c_str(), DWORD(location.size()), 0, &parts))
        return std::nullopt;
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)
        return std::nullopt;
    // Credentials in a redirection's address are not taken.
    if (parts.dwUserNameLength > 0)
        return std::nullopt;
    next.scheme = parts.nScheme == INTERNET_SCHEME_HTTPS ? HttpScheme::Https : HttpScheme::Http;
    next.host.assign(host, parts.dwHostNameLength);
    next.port = parts.nPort;
    next.path.assign(parts.lpszUrlPath ? parts.lpszUrlPath : L"", parts.dwUrlPathLength);
    if (parts.lpszExtraInfo)
        next.path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (next.path.empty())
        next.path = L"/";
    return next;
}

HttpError ErrorOfCode(DWORD code, bool connected)
{
    switch (code) {
    case ERROR_INTERNET_INVALID_URL:
    case ERROR_INTERNET_UNRECOGNIZED_SCHEME:
        return HttpError::BadAddress;
    case ERROR_INTERNET_NAME_NOT_RESOLVED:
        return HttpError::CannotResolve;
    case ERROR_INTERNET_CANNOT_CONNECT:
        return HttpError::CannotConnect;
    case ERROR_INTERNET_TIMEOUT:
        return connected ? HttpError::NoProgress : HttpError::CannotConnect;
    case ERROR_INTERNET_INVALID_CA:
    case ERROR_INTERNET_SEC_CERT_CN_INVALID:
    case ERROR_INTERNET_SEC_CERT_DATE_INVALID:
    case ERROR_INTERNET_SEC_CERT_ERRORS:
    case ERROR_INTERNET_SEC_CERT_NO_REV:
    case ERROR_INTERNET_SEC_CERT_REV_FAILED:
    case ERROR_INTERNET_SEC_CERT_REVOKED:
    case ERROR_INTERNET_SEC_INVALID_CERT:
    case ERROR_INTERNET_SECURITY_CHANNEL_ERROR:
    case ERROR_INTERNET_CLIENT_AUTH_CERT_NEEDED:
        return HttpError::Tls;
    default:
        return HttpError::Failed;
    }
}

std::string DescribeCode(DWORD code)
{
    wchar_t* text = nullptr;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE
            | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        GetModuleHandleW(L"wininet.dll"), code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string described = "WinInet error " + std::to_string(code);
    if (length > 0 && text) {
        std::wstring_view message(text, length);
        while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
            message.remove_suffix(1);
        described += ": " + Utf8FromWide(message);
    }
    if (text)
        LocalFree(text);
    return described;
}

bool IsRedirection(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

void WinInetHttpTransport::SessionClose::operator()(void* handle) const
{
    InternetCloseHandle(static_cast<HINTERNET>(handle));
}

WinInetHttpTransport::WinInetHttpTransport()
    : WinInetHttpTransport(Options {})
{
}

WinInetHttpTransport::WinInetHttpTransport(Options options)
    : m_options(options)
{
}

WinInetHttpTransport::~WinInetHttpTransport() = default;

bool WinInetHttpTransport::OpenSession()
{
    if (!m_session) {
        // No agent here: each request names its own.
        HINTERNET session = InternetOpenW(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
        if (!session)
            return false;
        InternetSetStatusCallbackW(session, &OnStatus);
        m_session.reset(session);
    }
    return true;
}

void WinInetHttpTransport::CloseSession()
{
    m_session.reset();
}

HttpResult WinInetHttpTransport::Get(const HttpRequest& request, HttpResponseSink& sink)
{
    if (!OpenSession())
        return { HttpError::Failed, "the network library could not be set up" };
    if (!IsPlainHttpHost(request.host))
        return { HttpError::BadAddress, "the address is not a valid web address" };

    Target target;
    target.scheme = request.scheme;
    target.host = WideFromUtf8(request.host);
    // WinInet takes a bracketed IPv6 address without its brackets.
    if (target.host.size() > 2 && target.host.front() == L'[' && target.host.back() == L']')
        target.host = target.host.substr(1, target.host.size() - 2);
    target.port = request.port;
    target.path = request.path.empty() ? std::wstring(L"/") : WideFromUtf8(request.path);
    const std::wstring firstHost = target.host;

    std::wstring headers;
    if (!request.userAgent.empty())
        headers += L"User-Agent: " + WideFromUtf8(request.userAgent) + L"\r\n";
    if (request.noCache)
        headers += L"Cache-Control: no-cache\r\n";

    auto state = std::make_shared<TransferState>();
    Watchdog watchdog(request, m_options.maxHeadBytes, state);
    auto failure = [&](DWORD code) -> HttpResult {
        watchdog.Release();
        if (Abort abort = watchdog.Reason(); abort != Abort::None)
            return HttpAbortResult(abort, state->connected);
        return { ErrorOfCode(code, state->connected), DescribeCode(code) };
    };

    for (int redirects = 0;; ++redirects) {
        INTERNET_PORT port = target.port != 0 ? target.port
            : target.scheme == HttpScheme::Https ? INTERNET_DEFAULT_HTTPS_PORT
                                                  : INTERNET_DEFAULT_HTTP_PORT;
        // Credentials go only to the host they were given for.
        bool credentials = !request.userName.empty() && target.host == firstHost;
        std::wstring user = credentials ? WideFromUtf8(request.userName) : std::wstring();
        std::wstring password = credentials ? WideFromUtf8(request.password) : std::wstring();
        DWORD_PTR context = reinterpret_cast<DWORD_PTR>(state.get());
        HINTERNET connection = InternetConnectW(static_cast<HINTERNET>(m_session.get()), target.host.c_str(), port,
            credentials ? user.c_str() : nullptr, credentials ? password.c_str() : nullptr, INTERNET_SERVICE_HTTP, 0,
            context);
        SecureZeroMemory(password.data(), password.size() * sizeof(wchar_t));
        if (!connection)
            return failure(GetLastError());

        DWORD flags = INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_COOKIES
            | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_RELOAD
            | (request.noCache ? INTERNET_FLAG_PRAGMA_NOCACHE : 0)
            | (target.scheme == HttpScheme::Https ? INTERNET_FLAG_SECURE : 0);
        std::wstring referrer = WideFromUtf8(request.referrer);
        HINTERNET handle = HttpOpenRequestW(connection, L"GET", target.path.c_str(),
            request.http10 ? L"HTTP/1.0" : nullptr, referrer.empty() ? nullptr : referrer.c_str(), nullptr, flags,
            context);
        watchdog.Attach(connection, handle);
        if (!handle)
            return failure(GetLastError());

        // The socket's own limits, a second later than the watchdog's, so that the watchdog names the
        // reason and these only end calls that closing the handles could not.
        DWORD limit = DWORD(std::min<int64_t>(request.noProgressLimit.count() + 1000, MAXDWORD));
        InternetSetOptionW(handle, INTERNET_OPTION_CONNECT_TIMEOUT, &limit, sizeof limit);
        InternetSetOptionW(handle, INTERNET_OPTION_SEND_TIMEOUT, &limit, sizeof limit);
        InternetSetOptionW(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, &limit, sizeof limit);

        state->Progress();
        auto send = std::make_shared<PendingSend>();
        send->state = state;
        send->handle = handle;
        send->headers = headers;
        if (DWORD error = SendRequest(watchdog, send); error != ERROR_SUCCESS)
            return failure(error);
        state->readingBody = true;
        state->Progress();

        DWORD status = 0;
        DWORD size = sizeof status;
        DWORD index = 0;
        if (!HttpQueryInfoW(handle, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, &index))
            return failure(GetLastError());

        if (IsRedirection(int(status))) {
            std::optional<std::wstring> location = QueryHeader(handle, HTTP_QUERY_LOCATION);
            if (location) {
                watchdog.ReleaseNow();
                if (redirects >= m_options.maxRedirects)
                    return { HttpError::TooManyRedirects, "more redirections than allowed" };
                std::optional<Target> next = Redirected(target, *location);
                if (!next)
                    return { HttpError::Failed, "the redirection's address cannot be followed" };
                // A secure address is never followed to a plain one.
                if (target.scheme == HttpScheme::Https && next->scheme != HttpScheme::Https)
                    return { HttpError::Failed, "a secure address was redirected to a plain one" };
                target = *next;
                state->readingBody = false;
                continue;
            }
        }

        HttpResponseHead head;
        head.statusCode = int(status);
        head.contentType = QueryHeaderText(handle, HTTP_QUERY_CONTENT_TYPE);
        head.lastModified = QueryHeaderText(handle, HTTP_QUERY_LAST_MODIFIED);
        head.contentLength = QueryHeaderText(handle, HTTP_QUERY_CONTENT_LENGTH);
        if (!sink.OnResponseHead(head)) {
            watchdog.Release();
            return {};
        }

        uint64_t declared = 0;
        bool hasLength = false;
        if (head.contentLength) {
            const std::string& text = *head.contentLength;
            hasLength = std::from_chars(text.data(), text.data() + text.size(), declared).ec == std::errc();
        }
        uint64_t received = 0;
        char buffer[16384];
        for (;;) {
            DWORD read = 0;
            if (!InternetReadFile(handle, buffer, sizeof buffer, &read))
                return failure(GetLastError());
            if (read == 0)
                break;
            state->Progress();
            received += read;
            if (!sink.OnBodyData(std::string_view(buffer, read))) {
                watchdog.Release();
                return {};
            }
        }
        watchdog.Release();
        if (Abort abort = watchdog.Reason(); abort != Abort::None)
            return HttpAbortResult(abort, true);
        if (hasLength && received < declared)
            return { HttpError::ClosedEarly, "the server closed before the declared length" };
        return {};
    }
}

} // namespace qor::platform::win32

namespace qor::platform {

std::unique_ptr<HttpTransport> CreateHttpTransport()
{
    return std::make_unique<win32::WinInetHttpTransport>();
}

} // namespace qor::platform
