#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qor::testing {

// The test server script on 127.0.0.1 in a child process, serving files of a folder and the
// hostile answers the script knows by path; stopped with the object.
class TestHttpServer {
public:
    struct Tls {
        std::filesystem::path certificate;
        std::filesystem::path key;
    };

    // `port` 0 takes a free one; another port serves where an earlier server stood.
    explicit TestHttpServer(std::filesystem::path docroot, const Tls* tls = nullptr, int port = 0);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    bool running() const { return m_port != 0; }
    int port() const { return m_port; }
    // "http://127.0.0.1:PORT" + path (https with TLS).
    std::string Url(const std::string& path) const;
    // The request lines the server has logged, one JSON object each.
    std::vector<std::string> Requests() const;

private:
    std::filesystem::path m_docroot;
    bool m_tls = false;
    int m_pid = -1;
    int m_port = 0;
};

// Makes a self-signed certificate for `name` (an IP address or a DNS name) with openssl.
bool MakeSelfSignedCertificate(const std::filesystem::path& certificate, const std::filesystem::path& key,
    const std::string& name);

} // namespace qor::testing
