#include "tests/support/TestHttpServer.h"

#include "platform/linux/ChildProcess.h"
#include "tests/support/Process.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qor::testing {

TestHttpServer::TestHttpServer(std::filesystem::path docroot, const Tls* tls, int port)
    : m_docroot(std::move(docroot))
    , m_tls(tls != nullptr)
{
    // The tests talk to 127.0.0.1 directly, whatever proxy the machine names; programs they start
    // inherit this.
    for (const char* proxy : { "http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY" })
        ::unsetenv(proxy);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return;
    std::vector<std::string> argv = { "python3", QOR_TEST_HTTP_SERVER, "--docroot", m_docroot.string(), "--port",
        std::to_string(port) };
    if (tls) {
        argv.insert(argv.end(), { "--cert", tls->certificate.string(), "--key", tls->key.string() });
    }
    platform::ChildOptions options;
    options.output = out[1];
    m_pid = platform::StartChild(argv, options).pid;
    ::close(out[1]);
    // The server names its port once it listens.
    std::string line;
    pollfd wait { out[0], POLLIN, 0 };
    while (line.find('\n') == std::string::npos && ::poll(&wait, 1, 15000) > 0) {
        char buffer[64];
        ssize_t got = ::read(out[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        line.append(buffer, size_t(got));
    }
    ::close(out[0]);
    if (line.starts_with("PORT "))
        m_port = std::stoi(line.substr(5));
}

TestHttpServer::~TestHttpServer()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
}

std::string TestHttpServer::Url(const std::string& path) const
{
    return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<std::string> TestHttpServer::Requests() const
{
    std::vector<std::string> lines;
    std::ifstream log(m_docroot / "requests.log");
    for (std::string line; std::getline(log, line);)
        lines.push_back(line);
    return lines;
}

bool MakeSelfSignedCertificate(const std::filesystem::path& certificate, const std::filesystem::path& key,
    const std::string& name)
{
    bool isAddress = name.find_first_not_of("0123456789.") == std::string::npos;
    ProcessResult result = RunProcess({ "openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
        "-subj", "/CN=" + name, "-addext", std::string("subjectAltName=") + (isAddress ? "IP:" : "DNS:") + name,
        "-keyout", key.string(), "-out", certificate.string() });
    return result.exitCode == 0;
}

} // namespace qor::testing
