#pragma once

#include "platform/HttpTransport.h"
#include "platform/NetworkState.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace qor::testing {

// A transport that answers every GET with one scripted response, delivered in pieces as a network
// would, and remembers the requests it was given.
class FakeHttpTransport final : public platform::HttpTransport {
public:
    struct Response {
        platform::HttpResponseHead head;
        std::string body;
        size_t pieceBytes = 2048;
        // Ends the transfer instead of answering (before the head when headFirst is false).
        platform::HttpError error = platform::HttpError::None;
        bool headFirst = false; // with an error: deliver the head and the body, then fail
    };

    // A 200 answer with the body, its content type and its length.
    static Response TextResponse(std::string body, std::string contentType = "text/plain");

    FakeHttpTransport() = default;
    explicit FakeHttpTransport(Response response) : m_response(std::move(response)) { }

    bool HasSession() const override { return m_session; }
    bool OpenSession() override;
    void CloseSession() override;
    platform::HttpResult Get(const platform::HttpRequest& request, platform::HttpResponseSink& sink) override;

    void SetResponse(Response response);
    // Answers requests for `path` with `response` instead of the common one.
    void SetResponseFor(std::string path, Response response);
    void FailOpenSession() { m_failOpen = true; }

    std::vector<platform::HttpRequest> Requests() const;
    int sessionsOpened() const { return m_sessionsOpened; }
    int sessionsClosed() const { return m_sessionsClosed; }
    // Body bytes the receiver took before it stopped the transfer.
    size_t bodyBytesTaken() const { return m_bodyBytesTaken; }

private:
    mutable std::mutex m_mutex;
    Response m_response;
    std::map<std::string, Response> m_byPath;
    std::vector<platform::HttpRequest> m_requests;
    bool m_session = false;
    bool m_failOpen = false;
    int m_sessionsOpened = 0;
    int m_sessionsClosed = 0;
    size_t m_bodyBytesTaken = 0;
};

class FakeNetworkState final : public platform::NetworkState {
public:
    bool IsConnected() const override { return connected; }
    bool connected = true;
};

} // namespace qor::testing
