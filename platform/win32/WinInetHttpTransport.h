#pragma once

#include "platform/HttpTransport.h"

#include <cstddef>
#include <memory>

namespace qor::platform::win32 {

// HttpTransport on WinInet. Redirections are followed here rather than by WinInet, so that a
// secure address is never followed to a plain one and their number is bounded; the limits that
// WinInet's blocking calls cannot keep are kept by a watchdog that closes the transfer's handles.
class WinInetHttpTransport final : public HttpTransport {
public:
    struct Options {
        // The whole response head, over every redirection, may not exceed this.
        size_t maxHeadBytes = 256 * 1024;
        int maxRedirects = 10;
    };

    WinInetHttpTransport();
    explicit WinInetHttpTransport(Options options);
    ~WinInetHttpTransport() override;
    WinInetHttpTransport(const WinInetHttpTransport&) = delete;
    WinInetHttpTransport& operator=(const WinInetHttpTransport&) = delete;

    bool HasSession() const override { return m_session != nullptr; }
    bool OpenSession() override;
    void CloseSession() override;
    HttpResult Get(const HttpRequest& request, HttpResponseSink& sink) override;

private:
    struct SessionClose {
        void operator()(void* handle) const;
    };

    Options m_options;
    std::unique_ptr<void, SessionClose> m_session;
};

} // namespace qor::platform::win32
