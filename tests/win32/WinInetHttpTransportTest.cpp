#include "platform/NetworkState.h"
#include "platform/win32/WinInetHttpTransport.h"
#include "saver/remote/Crc32.h"
#include "saver/remote/DownloadProcessState.h"
#include "saver/remote/DownloadWorker.h"
#include "tests/fakes/FakeEventLoop.h"
#include "tests/fakes/FakeHttpTransport.h"
#include "tests/win32/ChildProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <winsock2.h>

namespace qor {
namespace {

using namespace std::chrono_literals;
using platform::HttpError;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

// The servers that tests/win32/with-http-server started for this run.
std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}
uint16_t HttpPort()
{
    return uint16_t(std::atoi(Environment("QOR_TEST_HTTP_PORT").c_str()));
}
uint16_t HttpsPort()
{
    return uint16_t(std::atoi(Environment("QOR_TEST_HTTPS_PORT").c_str()));
}
std::string Url(const std::string& path)
{
    return "http://127.0.0.1:" + std::to_string(HttpPort()) + path;
}
void Put(const std::string& name, const std::string& text)
{
    std::ofstream(Environment("QOR_TEST_DOCROOT") + "\\" + name, std::ios::binary) << text;
}

// Wine's WinInet reports no bytes of a response head while it reads one, and reads one for as
// long as the server sends it: there an endless head can only be seen as a transfer that makes no
// progress. Windows reports the bytes, and the head's size limit ends it.
bool UnderWine()
{
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// A port on 127.0.0.1 where nothing listens.
uint16_t ClosedPort()
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    closesocket(s);
    return ntohs(address.sin_port);
}

// Takes everything it is offered, up to `limit` bytes.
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
        std::this_thread::sleep_for(pause);
        return body.size() < limit;
    }
    platform::HttpResponseHead head;
    std::string body;
    size_t limit = SIZE_MAX;
    std::chrono::milliseconds pause { 0 }; // a slow receiver waits this long after each piece
};

class WinInetTransportTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(HttpPort(), 0) << "run through tests/win32/with-http-server"; }

    platform::HttpRequest Request(const std::string& path)
    {
        platform::HttpRequest request;
        request.host = "127.0.0.1";
        request.port = HttpPort();
        request.path = path;
        request.noProgressLimit = 1500ms;
        return request;
    }

    platform::win32::WinInetHttpTransport transport;
};

TEST_F(WinInetTransportTest, HostileServersEndAsOnLinuxWithinTheLimits)
{
    struct Case {
        std::string path;
        HttpError error;
    };
    const Case cases[] = {
        { "/stall", HttpError::NoProgress },
        { "/stall-body", HttpError::NoProgress },
        { "/endless-headers", UnderWine() ? HttpError::NoProgress : HttpError::HeadersTooLarge },
        { "/close-mid-body", HttpError::ClosedEarly },
        { "/redirect-loop", HttpError::TooManyRedirects },
        { "/image", HttpError::None },
    };
    for (const Case& c : cases) {
        Collect sink;
        platform::HttpRequest request = Request(c.path);
        // Only the silent servers need the short limit; Wine on a loaded machine can take longer
        // than it for ten redirections. The others end on their own error: their bound only
        // catches a transfer that never ends.
        const bool silent = c.error == HttpError::NoProgress;
        if (!silent)
            request.noProgressLimit = 20s;
        auto start = std::chrono::steady_clock::now();
        platform::HttpResult result = transport.Get(request, sink);
        EXPECT_EQ(result.error, c.error) << c.path << ": " << result.detail;
        EXPECT_LT(std::chrono::steady_clock::now() - start, silent ? 15s : 60s)
            << c.path << " (no-progress limit " << (silent ? "1.5" : "20") << " s)";
    }

    platform::HttpRequest refused = Request("/");
    refused.port = ClosedPort();
    Collect sink;
    EXPECT_EQ(transport.Get(refused, sink).error, HttpError::CannotConnect);
    refused.host = "user@127.0.0.1";
    EXPECT_EQ(transport.Get(refused, sink).error, HttpError::BadAddress);
}

TEST_F(WinInetTransportTest, AnOversizedBodyEndsWhenTheReceiverHasEnough)
{
    Collect sink;
    sink.limit = 1'000'000;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(transport.Get(Request("/huge"), sink).error, HttpError::None);
    EXPECT_GE(sink.body.size(), 1'000'000u);
    EXPECT_LT(sink.body.size(), 1'100'000u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
}

TEST_F(WinInetTransportTest, ABodyLargerThanTheHeadLimitIsNotAnOversizedHead)
{
    // The receiver is slow enough that the watchdog looks many times while the body arrives.
    platform::win32::WinInetHttpTransport small({ .maxHeadBytes = 4096 });
    Collect sink;
    sink.pause = 20ms;
    platform::HttpResult result = small.Get(Request("/nolength/65536"), sink);
    EXPECT_EQ(result.error, HttpError::None) << result.detail;
    EXPECT_EQ(sink.body.size(), 65536u);
}

TEST_F(WinInetTransportTest, TheTotalLimitAndCancellationEndAStalledTransfer)
{
    platform::HttpRequest request = Request("/stall");
    request.noProgressLimit = 60s;
    request.totalLimit = 1s;
    Collect sink;
    EXPECT_EQ(transport.Get(request, sink).error, HttpError::TimedOut);

    std::atomic<bool> cancel { false };
    request.totalLimit = 60s;
    request.cancel = &cancel;
    std::thread canceller([&] {
        std::this_thread::sleep_for(300ms);
        cancel = true;
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(transport.Get(request, sink).error, HttpError::Cancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    canceller.join();
}

TEST_F(WinInetTransportTest, TheFinalResponsesHeadAndBodyArriveAfterARedirection)
{
    Put("moved.txt", "<html/>");
    Collect sink;
    ASSERT_EQ(transport.Get(Request("/redirect/moved.txt"), sink).error, HttpError::None);
    EXPECT_EQ(sink.head.statusCode, 200);
    EXPECT_EQ(sink.head.contentType, "text/plain");
    EXPECT_EQ(sink.head.contentLength, "7");
    EXPECT_EQ(sink.head.lastModified, std::nullopt);
    EXPECT_EQ(sink.body, "<html/>");
}

TEST_F(WinInetTransportTest, CredentialsAreOfferedToTheServerThatAsks)
{
    Put("secret.txt", "for members");
    platform::HttpRequest request = Request("/auth/secret.txt");
    request.userName = "user";
    request.password = "secret";
    Collect allowed;
    ASSERT_EQ(transport.Get(request, allowed).error, HttpError::None);
    EXPECT_EQ(allowed.body, "for members");

    request.password = "wrong";
    Collect denied;
    ASSERT_EQ(transport.Get(request, denied).error, HttpError::None);
    EXPECT_EQ(denied.head.statusCode, 401);
}

TEST_F(WinInetTransportTest, AnUntrustedCertificateFails)
{
    Put("tls.txt", "over TLS");
    platform::HttpRequest request = Request("/file/tls.txt");
    request.scheme = platform::HttpScheme::Https;
    request.port = HttpsPort();
    request.noProgressLimit = 20s; // a handshake under Wine on a loaded machine is slow
    Collect sink;
    platform::HttpResult result = transport.Get(request, sink);
    EXPECT_EQ(result.error, HttpError::Tls) << result.detail;
    EXPECT_EQ(sink.body, "");
}

// The download worker on WinInet, as the screen saver and qorctl use it.
class WinInetDownloadTest : public WinInetTransportTest {
protected:
    struct Completion {
        platform::WPARAM bytes = 0;
        platform::LPARAM status = -1;
    };
    struct Owner final : platform::MessageTarget {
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

    testing::FakeEventLoop loop;
    testing::FakeNetworkState network;
    CDownloadProcessState shared;
    Owner owner;
    platform::TargetId window = loop.Register(owner);
};

TEST_F(WinInetDownloadTest, HostileServersEndWithAFailureWithinTheLimits)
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
    CDownloadWorker worker(loop, std::make_unique<platform::win32::WinInetHttpTransport>(), network, shared);
    worker.SetNotifyWindow(window);
    worker.SetNoProgressLimit(2s);
    for (const Case& c : cases) {
        auto start = std::chrono::steady_clock::now();
        Completion done = Fetch(worker, Url(c.path));
        EXPECT_EQ(done.status, c.status) << c.path;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 15s) << c.path << " (no-progress limit 2 s)";
    }
    Put("plain.txt", "QORSSL3.00|");
    Completion done = Fetch(worker, Url("/file/plain.txt"));
    EXPECT_EQ(done.status, kDownloadOk);
    EXPECT_EQ(worker.GetResultText(), "QORSSL3.00|");
}

// qorctl.exe update now, against the same server, records what the Linux qorctl records.
class QorctlUpdateTest : public ::testing::Test {
protected:
    static constexpr char kKey[] = "HKCU\\Software\\Brenlow Software\\Qorvane\\Qorvane Screen Saver";
    void SetUp() override { Reg({ "delete", kKey, "/f" }); }
    void TearDown() override { Reg({ "delete", kKey, "/f" }); }

    static void Reg(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), "C:\\windows\\system32\\reg.exe");
        testing::RunChild(arguments);
    }
    static testing::ChildResult Ctl(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), testing::BuildPath(QOR_BUILD_DIR "/tools/ctl/qorctl.exe"));
        return testing::RunChild(arguments);
    }
    static std::string ConfigFile(const std::string& body)
    {
        return "QOR-CFG-400-START|" + body + "QOR-CFG-400-END|" + std::to_string(Crc32(body)) + "|";
    }
};

TEST_F(QorctlUpdateTest, OutcomesAreRecordedPrintedAndGiveTheExitCode)
{
    if (!platform::SystemNetworkState().IsConnected())
        GTEST_SKIP() << "this machine reports no network connection";
    Put("list.qor", "QORSSL3.00|<<0>>|Lobby|http://lobby.test/|1|");
    Put("cfg.txt", ConfigFile("ChangeTime|55|NoCRCCheck|0|"));
    Put("404.html", "<!DOCTYPE html><p>gone</p>");
    Put("motd.txt", "Just a message");
    struct Case {
        std::string path;
        int exitCode;
        std::string result;
    };
    const Case cases[] = {
        { "/file/list.qor", 0, "Success - Remote List" },
        { "/file/cfg.txt", 0, "Success - Updated" },
        { "/file/cfg.txt", 0, "Success - No Change" },
        { "/status/404/404.html?type=text/html", 1, "Error - Config file not found" },
        { "/file/motd.txt", 1, "Error not a config file" },
        { "/close-mid-body", 1, "Error connecting to remote site" },
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Ctl({ "set", "RemoteUpdateURL", Url(c.path) }).exitCode, 0);
        testing::ChildResult result = Ctl({ "update", "now" });
        EXPECT_EQ(result.exitCode, c.exitCode) << c.path << "\n" << result.out;
        // A failed transfer first says why on standard error; the result is the last line.
        const size_t lineStart = result.out.find_last_of('\n', result.out.size() >= 2 ? result.out.size() - 2 : 0);
        const std::string printed = lineStart == std::string::npos ? result.out : result.out.substr(lineStart + 1);
        EXPECT_THAT(printed, MatchesRegex(".* - .* - " + c.result + "\n")) << c.path;
        EXPECT_EQ(Ctl({ "get", "LastUpdateResult" }).out, printed) << c.path;
        if (c.path == "/close-mid-body") {
            EXPECT_THAT(result.out, HasSubstr("failed: ")) << "the transport's reason is given";
        }
    }
    EXPECT_EQ(Ctl({ "get", "ClipList" }).out, "QORSSL3.00|<<0>>|Lobby|http://lobby.test/|1|\n");
    EXPECT_EQ(Ctl({ "get", "ChangeTime" }).out, "55\n");
}

TEST_F(QorctlUpdateTest, CredentialsAreOfferedAndNeverShown)
{
    if (!platform::SystemNetworkState().IsConnected())
        GTEST_SKIP() << "this machine reports no network connection";
    Put("members.qor", "QORSSL3.00|<<0>>|Members|http://m.test/|1|");
    ASSERT_EQ(Ctl({ "set", "RemoteUpdateURL",
                  "http://user:secret@127.0.0.1:" + std::to_string(HttpPort()) + "/auth/members.qor" })
                  .exitCode,
        0);
    testing::ChildResult result = Ctl({ "update", "now" });
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_THAT(result.out, EndsWith(" - Success - Remote List\n"));
    EXPECT_THAT(result.out, Not(HasSubstr("secret")));
}

} // namespace
} // namespace qor
