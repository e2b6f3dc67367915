#include "platform/linux/CurlHttpTransport.h"
#include "platform/linux/GLibEventLoop.h"
#include "saver/remote/DownloadProcessState.h"
#include "saver/remote/DownloadWorker.h"
#include "tests/fakes/FakeEventLoop.h"
#include "tests/fakes/FakeHttpTransport.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace qor {
namespace {

using namespace std::chrono_literals;
using testing::FakeEventLoop;
using testing::FakeNetworkState;
using testing::TempDir;
using testing::TestHttpServer;
using ::testing::HasSubstr;
using ::testing::Not;

struct Completion {
    platform::WPARAM bytes = 0;
    platform::LPARAM status = -1;
};

class Owner final : public platform::MessageTarget {
public:
    void OnTimer(uint32_t) override { }
    void OnMessage(uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam) override
    {
        if (message == WM_DOWNLOAD_COMPLETE) {
            last = { wParam, lParam };
            ++completions;
        }
    }
    Completion last;
    int completions = 0;
};

// A port on 127.0.0.1 where nothing listens.
int ClosedPort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

class CurlDownloadTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.running()) << "the test server did not start"; }

    void Put(const std::string& name, const std::string& text) { std::ofstream(docroot.path() / name, std::ios::binary) << text; }

    std::unique_ptr<CDownloadWorker> MakeWorker(platform::CurlHttpTransport::Options options = {})
    {
        auto worker = std::make_unique<CDownloadWorker>(loop,
            std::make_unique<platform::CurlHttpTransport>(std::move(options)), network, shared);
        worker->SetNotifyWindow(window);
        worker->SetNoProgressLimit(2s);
        return worker;
    }

    Completion Fetch(CDownloadWorker& worker, const std::string& address)
    {
        worker.ReleaseResult();
        int before = owner.completions;
        EXPECT_EQ(worker.StartDownload(address, ""), CDownloadWorker::kStarted) << address;
        auto deadline = std::chrono::steady_clock::now() + 60s;
        while (owner.completions == before && std::chrono::steady_clock::now() < deadline) {
            loop.DeliverPosted();
            std::this_thread::sleep_for(2ms);
        }
        EXPECT_GT(owner.completions, before) << address << ": no completion";
        return owner.last;
    }

    TempDir docroot;
    TestHttpServer server { docroot.path() };
    FakeEventLoop loop;
    FakeNetworkState network;
    CDownloadProcessState shared;
    Owner owner;
    platform::TargetId window = loop.Register(owner);
};

TEST_F(CurlDownloadTest, FetchesWithHttp10TheFixedAgentAndNoCaching)
{
    Put("list.txt", "QORSSL3.00|");
    auto worker = MakeWorker();
    Completion done = Fetch(*worker, server.Url("/file/list.txt"));
    EXPECT_EQ(done.status, kDownloadOk);
    EXPECT_EQ(done.bytes, 11u);
    EXPECT_EQ(worker->GetResultText(), "QORSSL3.00|");

    // Without a path the server's root is asked for, whatever was asked before.
    Fetch(*worker, "http://127.0.0.1:" + std::to_string(server.port()));
    std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_THAT(requests[0], HasSubstr("\"target\": \"/file/list.txt\", \"version\": \"HTTP/1.0\""));
    EXPECT_THAT(requests[0], HasSubstr("\"user-agent\": \"Internet Explorer\""));
    EXPECT_THAT(requests[0], HasSubstr("\"pragma\": \"no-cache\""));
    EXPECT_THAT(requests[0], HasSubstr("\"cache-control\": \"no-cache\""));
    EXPECT_THAT(requests[0], Not(HasSubstr("\"accept\"")));
    EXPECT_THAT(requests[1], HasSubstr("\"target\": \"/\""));
}

TEST_F(CurlDownloadTest, CredentialsInTheAddressAreOfferedToTheServer)
{
    Put("secret.txt", "for members");
    auto worker = MakeWorker();
    std::string authority = "127.0.0.1:" + std::to_string(server.port());
    EXPECT_EQ(Fetch(*worker, "http://user:secret@" + authority + "/auth/secret.txt").status, kDownloadOk);
    EXPECT_EQ(worker->GetResultText(), "for members");

    // Refused credentials bring the server's own page, as any answer does.
    EXPECT_EQ(Fetch(*worker, "http://user:wrong@" + authority + "/auth/secret.txt").status, kDownloadOk);
    EXPECT_EQ(worker->GetResultText(), "<!DOCTYPE html>denied");
}

TEST_F(CurlDownloadTest, SameLastModifiedTwiceIsUnchanged)
{
    Put("cfg.txt", "QOR-CFG-400-START|");
    auto worker = MakeWorker();
    std::string address = server.Url("/file/cfg.txt?lastmod=Sat,%2012%20Dec%202026%2010:00:00%20GMT");
    EXPECT_EQ(Fetch(*worker, address).status, kDownloadOk);
    Completion second = Fetch(*worker, address);
    EXPECT_EQ(second.status, THREAD_NOCHANGE);
    EXPECT_EQ(second.bytes, 0u);
}

TEST_F(CurlDownloadTest, WithoutADeclaredLengthTheFirst1023999BytesAreKept)
{
    auto worker = MakeWorker();
    Completion done = Fetch(*worker, server.Url("/nolength/2000000"));
    EXPECT_EQ(done.status, kDownloadOk);
    EXPECT_EQ(done.bytes, 1'023'999u);
    EXPECT_EQ(worker->GetResultText(), std::string(1'023'999, 'm'));
}

TEST_F(CurlDownloadTest, RedirectionIsFollowed)
{
    Put("moved.txt", "here now");
    auto worker = MakeWorker();
    EXPECT_EQ(Fetch(*worker, server.Url("/redirect/moved.txt")).status, kDownloadOk);
    EXPECT_EQ(worker->GetResultText(), "here now");
}

TEST_F(CurlDownloadTest, RefusedConnectionIsStatusSix)
{
    auto worker = MakeWorker();
    EXPECT_EQ(Fetch(*worker, "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x").status, kDownloadCannotConnect);
}

TEST_F(CurlDownloadTest, HostileServersEndWithAFailureWithinTheLimits)
{
    struct Case {
        std::string path;
        int status;
    };
    const Case cases[] = {
        { "/stall", kDownloadFailed },
        { "/stall-body", kDownloadFailed },
        { "/endless-headers", kDownloadFailed },
        { "/close-mid-body", kDownloadFailed },
        { "/huge", kDownloadFailed },
        { "/redirect-loop", kDownloadFailed },
        { "/image", kDownloadTypeRefused },
    };
    auto worker = MakeWorker();
    for (const Case& c : cases) {
        auto start = std::chrono::steady_clock::now();
        Completion done = Fetch(*worker, server.Url(c.path));
        auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(done.status, c.status) << c.path;
        EXPECT_LT(took, 15s) << c.path << " (no-progress limit 2 s)";
    }
}

TEST_F(CurlDownloadTest, UiThreadKeepsRunningWhileAServerStalls)
{
    platform::GLibEventLoop uiLoop;
    struct Window final : platform::MessageTarget {
        platform::GLibEventLoop* loop = nullptr;
        int ticks = 0;
        Completion done;
        void OnTimer(uint32_t) override { ++ticks; }
        void OnMessage(uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam) override
        {
            if (message == WM_DOWNLOAD_COMPLETE) {
                done = { wParam, lParam };
                loop->Quit();
            }
        }
    } ui;
    ui.loop = &uiLoop;
    platform::TargetId id = uiLoop.Register(ui);
    uiLoop.SetTimer(id, 2, 20);
    CDownloadWorker worker(uiLoop, std::make_unique<platform::CurlHttpTransport>(), network, shared);
    worker.SetNotifyWindow(id);
    worker.SetNoProgressLimit(2s);
    ASSERT_EQ(worker.StartDownload(server.Url("/stall"), ""), CDownloadWorker::kStarted);
    uiLoop.Run();
    EXPECT_EQ(ui.done.status, kDownloadFailed);
    EXPECT_GT(ui.ticks, 10) << "the page timer kept firing during the 2 s stall";
    uiLoop.Unregister(id);
}

TEST_F(CurlDownloadTest, DestroyingTheWorkerEndsATransferThatStillRuns)
{
    auto worker = MakeWorker();
    worker->SetNoProgressLimit(60s);
    ASSERT_EQ(worker->StartDownload(server.Url("/stall"), ""), CDownloadWorker::kStarted);
    std::this_thread::sleep_for(200ms);
    auto start = std::chrono::steady_clock::now();
    worker.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

// Takes everything it is offered.
class Collect final : public platform::HttpResponseSink {
public:
    bool OnResponseHead(const platform::HttpResponseHead& received) override
    {
        head = received;
        return true;
    }
    bool OnBodyData(std::string_view data) override
    {
        body += data;
        return true;
    }
    platform::HttpResponseHead head;
    std::string body;
};

TEST_F(CurlDownloadTest, TransportNamesWhyATransferEnded)
{
    struct Case {
        std::string path;
        platform::HttpError error;
    };
    const Case cases[] = {
        { "/stall", platform::HttpError::NoProgress },
        { "/stall-body", platform::HttpError::NoProgress },
        { "/endless-headers", platform::HttpError::HeadersTooLarge },
        { "/close-mid-body", platform::HttpError::ClosedEarly },
        { "/redirect-loop", platform::HttpError::TooManyRedirects },
        { "/image", platform::HttpError::None },
    };
    platform::CurlHttpTransport transport;
    for (const Case& c : cases) {
        platform::HttpRequest request;
        request.host = "127.0.0.1";
        request.port = uint16_t(server.port());
        request.path = c.path;
        request.noProgressLimit = 1500ms;
        Collect sink;
        EXPECT_EQ(transport.Get(request, sink).error, c.error) << c.path;
    }

    platform::HttpRequest request;
    request.host = "127.0.0.1";
    request.port = uint16_t(ClosedPort());
    Collect sink;
    EXPECT_EQ(transport.Get(request, sink).error, platform::HttpError::CannotConnect);
    request.host = "user@127.0.0.1";
    EXPECT_EQ(transport.Get(request, sink).error, platform::HttpError::BadAddress);
}

TEST_F(CurlDownloadTest, TransportStopsTheTotalTransferAtItsLimit)
{
    platform::CurlHttpTransport transport;
    platform::HttpRequest request;
    request.host = "127.0.0.1";
    request.port = uint16_t(server.port());
    request.path = "/stall";
    request.totalLimit = 1s;
    Collect sink;
    EXPECT_EQ(transport.Get(request, sink).error, platform::HttpError::TimedOut);
}

TEST_F(CurlDownloadTest, TransportReportsTheHeadOfTheFinalResponse)
{
    Put("page.html", "<html/>");
    platform::CurlHttpTransport transport;
    platform::HttpRequest request;
    request.host = "127.0.0.1";
    request.port = uint16_t(server.port());
    request.path = "/redirect/page.html";
    Collect sink;
    ASSERT_EQ(transport.Get(request, sink).error, platform::HttpError::None);
    EXPECT_EQ(sink.head.statusCode, 200);
    EXPECT_EQ(sink.head.contentType, "text/plain");
    EXPECT_EQ(sink.head.contentLength, "7");
    EXPECT_EQ(sink.head.lastModified, std::nullopt);
    EXPECT_EQ(sink.body, "<html/>");
}

class CurlTlsTest : public ::testing::Test {
protected:
    void Serve(const std::string& certificateName)
    {
        ASSERT_TRUE(testing::MakeSelfSignedCertificate(certificate, key, certificateName));
        TestHttpServer::Tls tls { certificate, key };
        server = std::make_unique<TestHttpServer>(docroot.path(), &tls);
        ASSERT_TRUE(server->running());
        std::ofstream(docroot.path() / "cfg.txt") << "over TLS";
    }

    Completion Fetch(platform::CurlHttpTransport::Options options)
    {
        CDownloadWorker worker(loop, std::make_unique<platform::CurlHttpTransport>(std::move(options)), network, shared);
        Owner owner;
        worker.SetNotifyWindow(loop.Register(owner));
        worker.SetNoProgressLimit(5s);
        EXPECT_EQ(worker.StartDownload(server->Url("/file/cfg.txt"), ""), CDownloadWorker::kStarted);
        auto deadline = std::chrono::steady_clock::now() + 60s;
        while (owner.completions == 0 && std::chrono::steady_clock::now() < deadline) {
            loop.DeliverPosted();
            std::this_thread::sleep_for(2ms);
        }
        text = worker.GetResultText();
        return owner.last;
    }

    TempDir docroot;
    TempDir keys;
    std::filesystem::path certificate = keys / "cert.pem";
    std::filesystem::path key = keys / "key.pem";
    std::unique_ptr<TestHttpServer> server;
    FakeEventLoop loop;
    FakeNetworkState network;
    CDownloadProcessState shared;
    std::string text;
};

TEST_F(CurlTlsTest, HttpsIsFetchedWhenTheCertificateVerifies)
{
    Serve("127.0.0.1");
    EXPECT_EQ(Fetch({ certificate.string() }).status, kDownloadOk);
    EXPECT_EQ(text, "over TLS");
}

TEST_F(CurlTlsTest, SecureAddressIsNotFollowedToAPlainOne)
{
    Serve("127.0.0.1");
    TempDir plainRoot;
    std::ofstream(plainRoot.path() / "cfg.txt") << "in the clear";
    TestHttpServer plain(plainRoot.path());
    ASSERT_TRUE(plain.running());
    std::ofstream(docroot.path() / "target") << plain.Url("/file/cfg.txt");
    platform::CurlHttpTransport transport({ certificate.string() });
    platform::HttpRequest request;
    request.scheme = platform::HttpScheme::Https;
    request.host = "127.0.0.1";
    request.port = uint16_t(server->port());
    request.path = "/redirect-to/target";
    Collect sink;
    EXPECT_EQ(transport.Get(request, sink).error, platform::HttpError::Failed);
    EXPECT_EQ(sink.body, "");
    EXPECT_TRUE(plain.Requests().empty());
}

TEST_F(CurlTlsTest, UntrustedCertificateFails)
{
    Serve("127.0.0.1");
    EXPECT_EQ(Fetch({}).status, kDownloadFailed);
    EXPECT_EQ(text, "");
}

TEST_F(CurlTlsTest, CertificateForAnotherNameFails)
{
    Serve("updates.example.test");
    EXPECT_EQ(Fetch({ certificate.string() }).status, kDownloadFailed);
}

} // namespace
} // namespace qor
