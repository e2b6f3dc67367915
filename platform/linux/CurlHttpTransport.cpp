/*
 * Runs HTTP and HTTPS GET requests through one reused libcurl easy handle and feeds each response
 * to an HttpResponseSink. Get resets the handle's options and builds the address with MakeUrl. It
 * points every curl callback at a Transfer on its own stack; the callbacks record progress, the
 * connection and any abort reason in it. The sink gets the response head once, before the first
 * body bytes or after an empty body, then the body in pieces. After curl_easy_perform, Get
 * detaches the transfer's buffers from the handle and turns the Transfer's state and curl's code
 * into an HttpResult.
 */
#include "platform/linux/CurlHttpTransport.h"

#include <curl/curl.h>

#include <chrono>
#include <mutex>

namespace qor::platform {

namespace {

using SteadyClock = std::chrono::steady_clock;

// curl_global_init is not guarded against concurrent callers, so call_once makes it run a single
// time even when the first transports are built on several threads at once.
void InitialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Deleters that let unique_ptr release a curl URL handle and a curl header list.
struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

std::unique_ptr<CURLU, UrlDeleter> MakeUrl(const HttpRequest& request)
{
    if (!IsPlainHttpHost(request.host))
        return nullptr;
    std::string text = request.scheme == HttpScheme::Https ? "https://" : "http://";
    text += request.host;
    if (request.port != 0)
        text += ":" + std::to_string(request.port);
    text += request.path.empty() ? std::string("/") : request.path;

    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url)
        return nullptr;
    // Spaces and bytes outside ASCII are sent percent-encoded; an address already encoded stays as it is.
    if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_URLENCODE | CURLU_ALLOW_SPACE) != CURLUE_OK)
        return nullptr;
    return url;
}

using Abort = HttpAbort;

// State of one Get, reached by every callback through its user pointer; it lives in Get's frame
// and is not touched once curl_easy_perform has returned.
struct Transfer {
    const HttpRequest& request;
    HttpResponseSink& sink;
    CURL* easy;
    size_t maxHeadBytes;

    // lastProgress moves on each header or body callback and whenever OnTick sees a new body byte
    // count; the no-progress limit is measured from it.
    SteadyClock::time_point start = SteadyClock::now();
    SteadyClock::time_point lastProgress = start;
    curl_off_t lastBodyBytes = 0;
    // Counts the header bytes of every response, redirections included, against maxHeadBytes.
    size_t headBytes = 0;
    bool connected = false;
    bool headDelivered = false;
    bool stoppedBySink = false;
    Abort abort = Abort::None;

    // The value of the named header in the final response; none when it is absent or curl reports
    // an error.
    std::optional<std::string> Header(const char* name)
    {
        curl_header* header = nullptr;
        // Request -1: the last response, the one after redirections.
        if (curl_easy_header(easy, name, 0, CURLH_HEADER, -1, &header) != CURLHE_OK || !header)
            return std::nullopt;
        return std::string(header->value);
    }

    // false when the receiver wants no body.
    bool DeliverHead()
    {
        // Set first, so the head goes out only once even when the sink refuses it; this flag also
        // skips Get's fallback call after an empty body.
        headDelivered = true;
        HttpResponseHead head;
        long code = 0;
        // code stays 0 when curl has no response code, so statusCode is then 0.
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        head.statusCode = int(code);
        head.contentType = Header("Content-Type");
        head.lastModified = Header("Last-Modified");
        head.contentLength = Header("Content-Length");
        if (!sink.OnResponseHead(head)) {
            stoppedBySink = true;
            return false;
        }
        return true;
    }
};

// Returning fewer bytes than given makes curl end the transfer with a write error; abort records
// why, and Get reports that instead of curl's code. Example: with maxHeadBytes 262144, a header
// line that brings the total to 262145 stops the transfer.
size_t OnHeaderBytes(char*, size_t size, size_t count, void* user)
{
    Transfer& transfer = *static_cast<Transfer*>(user);
    size_t bytes = size * count;
    transfer.lastProgress = SteadyClock::now();
    transfer.headBytes += bytes;
    if (transfer.headBytes > transfer.maxHeadBytes) {
        transfer.abort = Abort::HeadersTooLarge;
        return 0;
    }
    return bytes;
}

// The head is delivered lazily, on the first body call, once the headers have arrived. Returning 0
// there, or after the sink refuses a piece, stops curl, and stoppedBySink then makes Get report
// success.
size_t OnBodyBytes(char* data, size_t size, size_t count, void* user)
{
    Transfer& transfer = *static_cast<Transfer*>(user);
    size_t bytes = size * count;
    transfer.lastProgress = SteadyClock::now();
    if (!transfer.headDelivered && !transfer.DeliverHead())
        return 0;
    if (bytes > 0 && !transfer.sink.OnBodyData(std::string_view(data, bytes))) {
        transfer.stoppedBySink = true;
        return 0;
    }
    return bytes;
}

// Prereq callback: curl calls it once a connection is set up and before the request is sent.
// connected lets ErrorOf and HttpAbortResult tell a failed connect from a stalled transfer.
int OnConnected(void* user, char*, char*, int, int)
{
    static_cast<Transfer*>(user)->connected = true;
    return CURL_PREREQFUNC_OK;
}

// Called by curl at least once a second, also while it waits for a silent server.
int OnTick(void* user, curl_off_t, curl_off_t bodyBytes, curl_off_t, curl_off_t)
{
    Transfer& transfer = *static_cast<Transfer*>(user);
    SteadyClock::time_point now = SteadyClock::now();
    // A change in the received body byte count counts as progress.
    if (bodyBytes != transfer.lastBodyBytes) {
        transfer.lastBodyBytes = bodyBytes;
        transfer.lastProgress = now;
    }
    const HttpRequest& request = transfer.request;
    // The checks run in order: cancellation wins over the no-progress limit, which wins over the
    // total limit. Example: with noProgressLimit 10 s and totalLimit 60 s, a transfer 30 s in
    // whose last bytes came 12 s ago gets NoProgress.
    if (request.cancel && request.cancel->load())
        transfer.abort = Abort::Cancelled;
    else if (now - transfer.lastProgress >= request.noProgressLimit)
        transfer.abort = Abort::NoProgress;
    else if (now - transfer.start >= request.totalLimit)
        transfer.abort = Abort::TimedOut;
    // A nonzero return makes curl stop with an abort by callback; Get then reports transfer.abort,
    // not curl's code.
    return transfer.abort == Abort::None ? 0 : 1;
}

// Maps curl's result to an HttpError; any code not listed becomes Failed.
HttpError ErrorOf(const Transfer& transfer, CURLcode code)
{
    switch (code) {
    case CURLE_OK:
        return HttpError::None;
    case CURLE_URL_MALFORMAT:
        return HttpError::BadAddress;
    case CURLE_COULDNT_RESOLVE_HOST:
        return HttpError::CannotResolve;
    case CURLE_COULDNT_CONNECT:
        return HttpError::CannotConnect;
    case CURLE_OPERATION_TIMEDOUT:
        // The only time limit Get gives curl is the connect timeout, so a timeout that comes after
        // the connection is counted as stalled progress.
        return transfer.connected ? HttpError::NoProgress : HttpError::CannotConnect;
    case CURLE_PARTIAL_FILE:
        return HttpError::ClosedEarly;
    case CURLE_TOO_MANY_REDIRECTS:
        return HttpError::TooManyRedirects;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return HttpError::Tls;
    default:
        return HttpError::Failed;
    }
}

} // namespace

// The header keeps the handle as void* so that curl's types stay out of it; this casts it back for
// curl_easy_cleanup.
void CurlHttpTransport::SessionCleanup::operator()(void* handle) const
{
    curl_easy_cleanup(static_cast<CURL*>(handle));
}

CurlHttpTransport::CurlHttpTransport()
    : CurlHttpTransport(Options {})
{
}

CurlHttpTransport::CurlHttpTransport(Options options)
    : m_options(std::move(options))
{
    InitialiseCurlOnce();
}

CurlHttpTransport::~CurlHttpTransport() = default;

// Creates the handle only when none is held, so repeated calls keep its caches; returns false when
// curl cannot make one.
bool CurlHttpTransport::OpenSession()
{
    if (!m_session)
        m_session.reset(curl_easy_init());
    return m_session != nullptr;
}

// Dropping the handle also drops its connection and TLS caches.
void CurlHttpTransport::CloseSession()
{
    m_session.reset();
}

// Blocks until the transfer ends. Success and a transfer stopped by the sink both return a default
// HttpResult.
HttpResult CurlHttpTransport::Get(const HttpRequest& request, HttpResponseSink& sink)
{
    if (!OpenSession())
        return { HttpError::Failed, "the network library could not be set up" };
    std::unique_ptr<CURLU, UrlDeleter> url = MakeUrl(request);
    if (!url)
        return { HttpError::BadAddress, "the address is not a valid web address" };

    CURL* easy = static_cast<CURL*>(m_session.get());
    // Options start afresh for every transfer; the handle's connection and TLS caches stay.
    curl_easy_reset(easy);

    // The callbacks receive &transfer, so it must outlive curl_easy_perform below; it does, by
    // living in this frame.
    Transfer transfer { request, sink, easy, m_options.maxHeadBytes };
    // curl writes its detailed message here. When the first byte is still 0, curl_easy_strerror
    // supplies the text instead.
    char errorText[CURL_ERROR_SIZE] = {};

    std::unique_ptr<curl_slist, HeaderListDeleter> headers;
    // curl_slist_append returns the new head of the list, which the owning pointer takes back.
    auto addHeader = [&](const char* line) {
        headers.reset(curl_slist_append(headers.release(), line));
    };
    // A header name with nothing after the colon makes curl leave out its own Accept line.
    addHeader("Accept:"); // no accepted types are named
    if (request.noCache) {
        addHeader("Pragma: no-cache");
        addHeader("Cache-Control: no-cache");
    }

    curl_easy_setopt(easy, CURLOPT_CURLU, url.get());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A secure address is never followed to a plain one.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, request.scheme == HttpScheme::Https ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    // Redirections past maxRedirects end in CURLE_TOO_MANY_REDIRECTS, which is reported as
    // TooManyRedirects.
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, m_options.maxRedirects);
    // CURL_HTTP_VERSION_NONE leaves the choice of protocol version to curl.
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION,
        request.http10 ? long(CURL_HTTP_VERSION_1_0) : long(CURL_HTTP_VERSION_NONE));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
    if (!request.userAgent.empty())
        curl_easy_setopt(easy, CURLOPT_USERAGENT, request.userAgent.c_str());
    if (!request.referrer.empty())
        curl_easy_setopt(easy, CURLOPT_REFERER, request.referrer.c_str());
    if (!request.userName.empty()) {
        curl_easy_setopt(easy, CURLOPT_USERNAME, request.userName.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, request.password.c_str());
        // CURLAUTH_ANY lets curl pick whichever method the server offers.
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, long(CURLAUTH_ANY));
    }
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // A value of 2 requires the certificate's name to match the host.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_options.trustedCertificates.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, m_options.trustedCertificates.c_str());
    // Without NOSIGNAL, curl may use signals for its timeouts, which does not work in a
    // multi-threaded process.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // The connect phase gets the no-progress limit; stalls after that are caught by OnTick.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(request.noProgressLimit.count()));
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeaderBytes);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBodyBytes);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &OnConnected);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, &transfer);
    // Progress callbacks are off by default, so OnTick runs only with NOPROGRESS cleared.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &OnTick);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);

    CURLcode code = curl_easy_perform(easy);

    // Nothing of this transfer may outlive it in the handle.
    curl_easy_setopt(easy, CURLOPT_CURLU, nullptr);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
    // Clears curl's stored password, so the next transfer on this handle cannot send it.
    curl_easy_setopt(easy, CURLOPT_PASSWORD, "");

    // A sink that stopped the transfer is not an error, whatever code curl returned.
    if (transfer.stoppedBySink)
        return {};
    if (code == CURLE_OK) {
        if (!transfer.headDelivered)
            transfer.DeliverHead(); // an empty body
        return {};
    }
    // An abort set by a callback outranks curl's own code, which is then only its consequence.
    if (transfer.abort != Abort::None)
        return HttpAbortResult(transfer.abort, transfer.connected);
    return { ErrorOf(transfer, code), errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(code)) };
}

// The platform's HttpTransport: a curl transport with default Options.
std::unique_ptr<HttpTransport> CreateHttpTransport()
{
    return std::make_unique<CurlHttpTransport>();
}

} // namespace qor::platform
