#pragma once

#include "platform/HttpTransport.h"

#include <cstddef>
#include <memory>
#include <string>

namespace qor::platform {

// HttpTransport on libcurl. The session is a curl handle kept between transfers, so that its
// connection and TLS caches serve the next one.
class CurlHttpTransport final : public HttpTransport {
public:
    struct Options {
        // A PEM file of certificates to trust instead of the system's store (empty: the system's).
        std::string trustedCertificates;
        // The whole response head, over every redirection, may not exceed this.
        size_t maxHeadBytes = 256 * 1024;
        long maxRedirects = 10;
    };

    CurlHttpTransport();
    explicit CurlHttpTransport(Options options);
    ~CurlHttpTransport() override;
    CurlHttpTransport(const CurlHttpTransport&) = delete;
    CurlHttpTransport& operator=(const CurlHttpTransport&) = delete;

    bool HasSession() const override { return m_session != nullptr; }
    bool OpenSession() override;
    void CloseSession() override;
    HttpResult Get(const HttpRequest& request, HttpResponseSink& sink) override;

private:
    struct SessionCleanup {
        void operator()(void* handle) const;
    };

    Options m_options;
    std::unique_ptr<void, SessionCleanup> m_session;
};

} // namespace qor::platform
