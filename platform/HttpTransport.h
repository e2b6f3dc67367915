#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qor::platform {

enum class HttpScheme { Http, Https };

// One blocking GET. The caller decides from the response head whether the body is wanted and
// keeps what it needs of it; the transport only moves bytes and enforces the limits.
struct HttpRequest {
    HttpScheme scheme = HttpScheme::Http;
    std::string host;   // a name, an IPv4 address or a bracketed IPv6 address
    uint16_t port = 0;  // 0: the scheme's default port
    std::string path;   // from the first "/"; empty requests the server's root
    std::string userName; // empty: no credentials are offered
    std::string password;
    std::string userAgent;
    std::string referrer;
    bool http10 = true;   // speak HTTP/1.0
    bool noCache = true;  // ask every cache on the way for a fresh copy
    // The transfer fails when no byte arrives for this long (connecting included) ...
    std::chrono::milliseconds noProgressLimit { 60000 };
    // ... or when it takes longer than this in all, so that a server trickling bytes cannot hold it.
    std::chrono::milliseconds totalLimit { std::chrono::minutes(10) };
    // Set from another thread to end the transfer soon; may be null.
    const std::atomic<bool>* cancel = nullptr;
};

// The head of the final response, after redirections and authentication.
struct HttpResponseHead {
    int statusCode = 0;
    std::optional<std::string> contentType; // absent when the server sent none
    std::optional<std::string> lastModified;
    std::optional<std::string> contentLength; // the header's text as sent
};

// Receives the response as it arrives, on the thread that called Get.
class HttpResponseSink {
public:
    virtual ~HttpResponseSink() = default;
    // Once, before any body byte. false ends the transfer without reading the body.
    virtual bool OnResponseHead(const HttpResponseHead& head) = 0;
    // Consecutive pieces of the body. false ends the transfer: the receiver has what it wants.
    virtual bool OnBodyData(std::string_view data) = 0;
};

enum class HttpError {
    None,            // complete, or ended early at the receiver's wish
    BadAddress,      // the address cannot be turned into a request
    CannotResolve,   // the host name is unknown
    CannotConnect,   // refused, unreachable, or no connection within the no-progress limit
    NoProgress,      // connected, then nothing arrived for the no-progress limit
    TimedOut,        // the total limit passed
    HeadersTooLarge, // the response head never ended within the size the transport accepts
    ClosedEarly,     // the server closed before the length it declared
    Tls,             // the secure connection failed, a certificate that does not verify included
    TooManyRedirects,
    Cancelled,
    Failed,          // any other failure
};

struct HttpResult {
    HttpError error = HttpError::None;
    std::string detail; // the library's description of a failure, for the trace
};

// HTTP and HTTPS with certificate verification. One transfer at a time per object; the object
// keeps its connection state ("session") between transfers until CloseSession.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;

    virtual bool HasSession() const = 0;
    // Opens the session if it is not open; false when the network library cannot be set up.
    virtual bool OpenSession() = 0;
    virtual void CloseSession() = 0;

    virtual HttpResult Get(const HttpRequest& request, HttpResponseSink& sink) = 0;
};

// The platform's transport.
std::unique_ptr<HttpTransport> CreateHttpTransport();

// Why a transport ended a transfer itself, and the result that reports it; `connected` tells a
// server that never answered the connection from one that went silent.
enum class HttpAbort { None, NoProgress, TimedOut, HeadersTooLarge, Cancelled };
HttpResult HttpAbortResult(HttpAbort abort, bool connected);

// Whether `host` is only a host: what the network libraries take as a host is wider than a host
// name, and credentials, paths or queries in it could move into another part of the address.
bool IsPlainHttpHost(std::string_view host);

constexpr std::string_view HttpErrorName(HttpError error)
{
    switch (error) {
    case HttpError::None: return "none";
    case HttpError::BadAddress: return "bad address";
    case HttpError::CannotResolve: return "host name not resolved";
    case HttpError::CannotConnect: return "cannot connect";
    case HttpError::NoProgress: return "no progress";
    case HttpError::TimedOut: return "timed out";
    case HttpError::HeadersTooLarge: return "response head too large";
    case HttpError::ClosedEarly: return "closed before the declared length";
    case HttpError::Tls: return "secure connection failed";
    case HttpError::TooManyRedirects: return "too many redirections";
    case HttpError::Cancelled: return "cancelled";
    case HttpError::Failed: return "failed";
    }
    return "failed";
}

} // namespace qor::platform
