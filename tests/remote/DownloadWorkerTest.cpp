#include "saver/remote/DownloadProcessState.h"
#include "saver/remote/DownloadWorker.h"
#include "tests/fakes/FakeEventLoop.h"
#include "tests/fakes/FakeHttpTransport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace qor {
namespace {

using platform::HttpError;
using platform::HttpScheme;
using testing::FakeEventLoop;
using testing::FakeHttpTransport;
using testing::FakeNetworkState;

struct Posted {
    uint32_t message;
    platform::WPARAM wParam;
    platform::LPARAM lParam;
};

// The owning window: records what the worker posts.
class Owner final : public platform::MessageTarget {
public:
    void OnTimer(uint32_t) override { }
    void OnMessage(uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam) override
    {
        posted.push_back({ message, wParam, lParam });
        if (message == WM_DOWNLOAD_COMPLETE)
            ++completions;
    }
    std::vector<Posted> posted;
    int completions = 0;
};

FakeHttpTransport::Response TextResponse(std::string body, std::string contentType = "text/plain")
{
    return FakeHttpTransport::TextResponse(std::move(body), std::move(contentType));
}

class DownloadWorkerTest : public ::testing::Test {
protected:
    DownloadWorkerTest()
    {
        auto fake = std::make_unique<FakeHttpTransport>(TextResponse("hello"));
        transport = fake.get();
        worker = std::make_unique<CDownloadWorker>(loop, std::move(fake), network, shared);
        window = loop.Register(owner);
        worker->SetNotifyWindow(window);
    }

    // Delivers the worker's messages until its completion arrives.
    Posted Complete()
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int before = owner.completions;
        while (owner.completions == before && std::chrono::steady_clock::now() < deadline) {
            loop.DeliverPosted();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_GT(owner.completions, before) << "no completion was posted";
        for (auto it = owner.posted.rbegin(); it != owner.posted.rend(); ++it) {
            if (it->message == WM_DOWNLOAD_COMPLETE)
                return *it;
        }
        return {};
    }

    Posted Fetch(FakeHttpTransport::Response response, std::string address = "http://example.test/file.txt")
    {
        transport->SetResponse(std::move(response));
        worker->ReleaseResult();
        EXPECT_EQ(worker->StartDownload(address, ""), CDownloadWorker::kStarted);
        return Complete();
    }

    FakeEventLoop loop;
    FakeNetworkState network;
    CDownloadProcessState shared;
    FakeHttpTransport* transport = nullptr;
    std::unique_ptr<CDownloadWorker> worker;
    Owner owner;
    platform::TargetId window = platform::kNoTarget;
};

TEST(DownloadWorkerAddressTest, SplitsSchemeCredentialsHostPortAndPath)
{
    struct Case {
        std::string address;
        HttpScheme scheme;
        std::string host;
        uint16_t port;
        bool portValid;
        std::string path, user, password;
    };
    const Case cases[] = {
        { "http://example.com/dir/list.txt", HttpScheme::Http, "example.com", 0, true, "/dir/list.txt", "", "" },
        { "http://example.com", HttpScheme::Http, "example.com", 0, true, "", "", "" },
        { "http://example.com:8080/a?b=c", HttpScheme::Http, "example.com", 8080, true, "/a?b=c", "", "" },
        { "https://secure.example.com/cfg", HttpScheme::Https, "secure.example.com", 0, true, "/cfg", "", "" },
        { "http://joe:s3cret@example.com/x", HttpScheme::Http, "example.com", 0, true, "/x", "joe", "s3cret" },
        { "http://joe:s3cret@example.com:81/x", HttpScheme::Http, "example.com", 81, true, "/x", "joe", "s3cret" },
        { "http://[::1]:8081/x", HttpScheme::Http, "[::1]", 8081, true, "/x", "", "" },
        { "http://host:99999/x", HttpScheme::Http, "host", 0, false, "/x", "", "" },
        { "http://host:abc/x", HttpScheme::Http, "host", 0, false, "/x", "", "" },
        // The seven first characters are not examined beyond "http".
        { "httpXYZexample.com/x", HttpScheme::Http, "example.com", 0, true, "/x", "", "" },
    };
    for (const Case& c : cases) {
        std::optional<CDownloadWorker::Address> parts = CDownloadWorker::SplitAddress(c.address);
        ASSERT_TRUE(parts) << c.address;
        EXPECT_EQ(parts->scheme, c.scheme) << c.address;
        EXPECT_EQ(parts->host, c.host) << c.address;
        EXPECT_EQ(parts->port, c.port) << c.address;
        EXPECT_EQ(parts->portValid, c.portValid) << c.address;
        EXPECT_EQ(parts->path, c.path) << c.address;
        EXPECT_EQ(parts->userName, c.user) << c.address;
        EXPECT_EQ(parts->password, c.password) << c.address;
    }
}

TEST(DownloadWorkerAddressTest, RefusesAddressesThatAreNotHttpOrHaveNoHost)
{
    for (std::string address : { "", "http:/", "HTTP://example.com/x", "ftp://example.com/x", "C:\\list.qor",
             "http:///path", "https:///path", "http://u:p@/x" })
        EXPECT_FALSE(CDownloadWorker::SplitAddress(address)) << address;
}

TEST(DownloadWorkerAddressTest, RedactsCredentialsForTheTrace)
{
    EXPECT_EQ(CDownloadWorker::RedactAddress("http://joe:s3cret@example.com/x@y"), "http://***@example.com/x@y");
    EXPECT_EQ(CDownloadWorker::RedactAddress("https://a:b:c@d@host:81"), "https://***@host:81");
    EXPECT_EQ(CDownloadWorker::RedactAddress("http://example.com/a@b"), "http://example.com/a@b");
    EXPECT_EQ(CDownloadWorker::RedactAddress("/srv/list.qor"), "/srv/list.qor");
}

TEST_F(DownloadWorkerTest, RequestCarriesTheFixedOptionsAndCredentials)
{
    Fetch(TextResponse("x"), "http://joe:s3cret@example.com:8080/dir/file.txt");
    std::vector<platform::HttpRequest> requests = transport->Requests();
    ASSERT_EQ(requests.size(), 1u);
    const platform::HttpRequest& request = requests[0];
    EXPECT_EQ(request.host, "example.com");
    EXPECT_EQ(request.port, 8080);
    EXPECT_EQ(request.path, "/dir/file.txt");
    EXPECT_EQ(request.userName, "joe");
    EXPECT_EQ(request.password, "s3cret");
    EXPECT_EQ(request.userAgent, "Internet Explorer");
    EXPECT_TRUE(request.http10);
    EXPECT_TRUE(request.noCache);
    EXPECT_EQ(request.referrer, "");
    EXPECT_EQ(request.noProgressLimit, std::chrono::milliseconds(60000)) << "the default no-progress limit";

    // The next address without credentials or path: nothing of the previous one is left.
    worker->SetNoProgressLimit(std::chrono::milliseconds(1500));
    Fetch(TextResponse("y"), "http://other.example.com");
    requests = transport->Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].host, "other.example.com");
    EXPECT_EQ(requests[1].port, 0);
    EXPECT_EQ(requests[1].path, "");
    EXPECT_EQ(requests[1].userName, "");
    EXPECT_EQ(requests[1].password, "");
    EXPECT_EQ(requests[1].noProgressLimit, std::chrono::milliseconds(1500));
}

TEST_F(DownloadWorkerTest, ContentTypeDecidesWhetherTheBodyIsTaken)
{
    struct Case {
        std::optional<std::string> contentType;
        int status;
        std::string text;
    };
    const Case cases[] = {
        { "text/plain", kDownloadOk, "body" },
        { "text/html; charset=utf-8", kDownloadOk, "body" },
        { "application/octet-stream", kDownloadOk, "body" },
        { "application/xml", kDownloadTypeRefused, "" },
        { "TEXT/PLAIN", kDownloadTypeRefused, "" },
        // Images have no reader: they end as a refused type, reported through the completion.
        { "image/jpeg", kDownloadTypeRefused, "" },
        { "image/gif", kDownloadTypeRefused, "" },
        { "image/gif; text", kDownloadOk, "body" },
        { std::nullopt, kDownloadNoContentType, "" },
        { "text/" + std::string(600, 'x'), kDownloadNoContentType, "" },
    };
    for (const Case& c : cases) {
        FakeHttpTransport::Response response = TextResponse("body");
        response.head.contentType = c.contentType;
        Posted done = Fetch(response);
        EXPECT_EQ(done.lParam, c.status) << c.contentType.value_or("(none)");
        EXPECT_EQ(worker->GetResultText(), c.text) << c.contentType.value_or("(none)");
        EXPECT_EQ(done.wParam, c.text.size()) << c.contentType.value_or("(none)");
    }
}

TEST_F(DownloadWorkerTest, SameLastModifiedIsUnchangedAndReadsNothing)
{
    FakeHttpTransport::Response response = TextResponse("version one");
    response.head.lastModified = "Sat, 12 Dec 2026 10:00:00 GMT";
    EXPECT_EQ(Fetch(response).lParam, kDownloadOk);
    EXPECT_EQ(shared.LastModified("http://example.test/file.txt"), "Sat, 12 Dec 2026 10:00:00 GMT");

    Posted second = Fetch(response);
    EXPECT_EQ(second.lParam, THREAD_NOCHANGE);
    EXPECT_EQ(second.wParam, 0u);
    EXPECT_EQ(transport->bodyBytesTaken(), 0u);
    EXPECT_EQ(worker->GetResultText(), "");

    worker->SetIgnoreUnchanged(true);
    EXPECT_EQ(Fetch(response).lParam, THREAD_NOCHANGE_IGNORE);

    // Another time stamp is news; an empty one is no time stamp.
    response.head.lastModified = "Sun, 13 Dec 2026 10:00:00 GMT";
    EXPECT_EQ(Fetch(response).lParam, kDownloadOk);
    response.head.lastModified = "";
    EXPECT_EQ(Fetch(response).lParam, kDownloadOk);
    EXPECT_EQ(Fetch(response).lParam, kDownloadOk);
    EXPECT_EQ(shared.LastModified("http://example.test/file.txt"), "Sun, 13 Dec 2026 10:00:00 GMT");

    // A new process (new shared state) reads the file again.
    response.head.lastModified = "Sun, 13 Dec 2026 10:00:00 GMT";
    CDownloadProcessState fresh;
    CDownloadWorker another(loop, std::make_unique<FakeHttpTransport>(response), network, fresh);
    another.SetNotifyWindow(window);
    EXPECT_EQ(another.StartDownload("http://example.test/file.txt", ""), CDownloadWorker::kStarted);
    EXPECT_EQ(Complete().lParam, kDownloadOk);
}

// Two files deployed in the same second carry one date: each address keeps its own.
TEST_F(DownloadWorkerTest, SameLastModifiedOnAnotherAddressIsNews)
{
    FakeHttpTransport::Response response = TextResponse("a message");
    response.head.lastModified = "Sat, 12 Dec 2026 10:00:00 GMT";
    EXPECT_EQ(Fetch(response, "http://example.test/motd.txt").lParam, kDownloadOk);
    response.body = "QOR-CFG-400";
    response.head.contentLength = std::to_string(response.body.size());
    EXPECT_EQ(Fetch(response, "http://example.test/cfg.txt").lParam, kDownloadOk);
    EXPECT_EQ(worker->GetResultText(), "QOR-CFG-400");
    EXPECT_EQ(Fetch(response, "http://example.test/cfg.txt").lParam, THREAD_NOCHANGE);
    EXPECT_EQ(Fetch(response, "http://example.test/motd.txt").lParam, THREAD_NOCHANGE);
}

// Only a body read whole is remembered: the retry of a failed or refused transfer reads it again.
TEST_F(DownloadWorkerTest, FailedTransferIsNotRememberedAsSeen)
{
    struct Case {
        std::string name;
        std::function<void(FakeHttpTransport::Response&)> spoil;
        int status;
    };
    const Case cases[] = {
        { "cut off", [](auto& r) { r.error = HttpError::ClosedEarly; r.headFirst = true; r.head.contentLength = "99"; },
            kDownloadFailed },
        { "too large", [](auto& r) { r.head.contentLength = "5000000"; }, kDownloadFailed },
        { "stalled", [](auto& r) { r.error = HttpError::NoProgress; r.headFirst = true; r.head.contentLength = "99"; },
            kDownloadFailed },
        { "cut by the buffer", [](auto& r) { r.head.contentLength.reset(); r.body.resize(1'500'000, 'x'); },
            kDownloadOk },
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string address = "http://example.test/cfg" + std::to_string(++n) + ".txt";
        FakeHttpTransport::Response good = TextResponse("QOR-CFG-400 whole");
        good.head.lastModified = "Sat, 12 Dec 2026 10:00:00 GMT";
        FakeHttpTransport::Response bad = good;
        c.spoil(bad);
        EXPECT_EQ(Fetch(bad, address).lParam, c.status) << c.name;
        EXPECT_EQ(Fetch(good, address).lParam, kDownloadOk) << c.name << ": the retry must read the file";
        EXPECT_EQ(worker->GetResultText(), "QOR-CFG-400 whole") << c.name;
        EXPECT_EQ(Fetch(good, address).lParam, THREAD_NOCHANGE) << c.name;
    }
}

TEST_F(DownloadWorkerTest, FailureGivesItsReason)
{
    struct Case {
        std::string name;
        std::function<void(FakeHttpTransport::Response&)> spoil;
        std::string reason;
    };
    const Case cases[] = {
        { "success", [](auto&) { }, "" },
        { "tls", [](auto& r) { r.error = HttpError::Tls; }, "secure connection failed: scripted failure" },
        { "redirects", [](auto& r) { r.error = HttpError::TooManyRedirects; },
            "too many redirections: scripted failure" },
        { "cut off", [](auto& r) { r.error = HttpError::ClosedEarly; r.headFirst = true; r.head.contentLength = "99"; },
            "closed before the declared length: scripted failure" },
        { "type", [](auto& r) { r.head.contentType = "application/xml"; },
            "the content type \"application/xml\" is not accepted" },
        { "no type", [](auto& r) { r.head.contentType.reset(); }, "the response has no content type" },
        { "size", [](auto& r) { r.head.contentLength = "2000000"; },
            "the declared length of 2000000 bytes is over the limit of 1023999 bytes" },
    };
    for (const Case& c : cases) {
        FakeHttpTransport::Response response = TextResponse("body");
        c.spoil(response);
        Fetch(response);
        EXPECT_EQ(worker->FailureReason(), c.reason) << c.name;
    }
    transport->FailOpenSession();
    transport->CloseSession();
    Fetch(TextResponse("body"));
    EXPECT_EQ(worker->FailureReason(), "the internet session could not be opened");
}

TEST_F(DownloadWorkerTest, BodyIsBoundedByTheDeclaredLengthOrTheDefaultBuffer)
{
    struct Case {
        std::string name;
        size_t bodyBytes;
        std::optional<std::string> contentLength;
        int status;
        size_t kept;
    };
    const Case cases[] = {
        { "declared and sent", 5000, "5000", kDownloadOk, 5000 },
        { "declared shorter than sent", 5000, "100", kDownloadOk, 100 },
        { "declared zero", 10, "0", kDownloadOk, 0 },
        { "no length, 2,000,000 bytes", 2'000'000, std::nullopt, kDownloadOk, 1'023'999 },
        { "no length, exactly the bound", 1'023'999, std::nullopt, kDownloadOk, 1'023'999 },
        { "declared at the bound", 1'023'999, "1023999", kDownloadOk, 1'023'999 },
        // A declared length past the bound is refused before anything is allocated or read.
        { "declared past the bound", 1'024'000, "1024000", kDownloadFailed, 0 },
        { "declared 100 MB", 3000, "104857600", kDownloadFailed, 0 },
        { "declared absurdly", 3000, "999999999999999999999", kDownloadOk, 3000 },
        { "not a number", 3000, "12abc", kDownloadOk, 3000 },
    };
    for (const Case& c : cases) {
        FakeHttpTransport::Response response = TextResponse(std::string(c.bodyBytes, 'q'));
        response.head.contentLength = c.contentLength;
        Posted done = Fetch(response);
        EXPECT_EQ(done.lParam, c.status) << c.name;
        EXPECT_EQ(done.wParam, c.kept) << c.name;
        EXPECT_EQ(worker->GetResultText().size(), c.kept) << c.name;
        if (c.status == kDownloadOk && c.kept < c.bodyBytes) {
            EXPECT_LE(transport->bodyBytesTaken(), c.kept + 2048) << c.name << ": reading must stop when full";
        }
    }
}

TEST_F(DownloadWorkerTest, TransportFailuresMapToTheirStatus)
{
    struct Case {
        HttpError error;
        bool afterHead;
        int status;
    };
    const Case cases[] = {
        { HttpError::BadAddress, false, kDownloadCannotOpen },
        { HttpError::CannotResolve, false, kDownloadFailed },
        { HttpError::CannotConnect, false, kDownloadCannotConnect },
        { HttpError::NoProgress, false, kDownloadFailed },
        { HttpError::Tls, false, kDownloadFailed },
        { HttpError::TooManyRedirects, false, kDownloadFailed },
        { HttpError::HeadersTooLarge, false, kDownloadFailed },
        { HttpError::ClosedEarly, true, kDownloadFailed },
        { HttpError::NoProgress, true, kDownloadFailed },
    };
    for (const Case& c : cases) {
        FakeHttpTransport::Response response = TextResponse("partial");
        response.error = c.error;
        response.headFirst = c.afterHead;
        response.head.contentLength = "100"; // more than arrives
        EXPECT_EQ(Fetch(response).lParam, c.status) << platform::HttpErrorName(c.error);
    }
}

TEST_F(DownloadWorkerTest, PostsStagesProgressAndOneCompletion)
{
    Fetch(TextResponse(std::string(5000, 'a')));
    std::vector<std::pair<uint32_t, platform::WPARAM>> seen;
    for (const Posted& p : owner.posted)
        seen.emplace_back(p.message, p.wParam);
    std::vector<std::pair<uint32_t, platform::WPARAM>> expected = {
        { WM_DOWNLOAD_STAGE, 1 }, { WM_DOWNLOAD_STAGE, 2 }, { WM_DOWNLOAD_PROGRESS, 3 }, { WM_DOWNLOAD_PROGRESS, 4 },
        { WM_DOWNLOAD_PROGRESS, 2048 }, { WM_DOWNLOAD_PROGRESS, 4096 }, { WM_DOWNLOAD_PROGRESS, 5000 },
        { WM_DOWNLOAD_COMPLETE, 5000 },
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(owner.posted[6].lParam, 5000) << "progress carries the declared length";

    // The session stays open: the next download does not announce opening one.
    owner.posted.clear();
    Fetch(TextResponse("b"));
    ASSERT_FALSE(owner.posted.empty());
    EXPECT_EQ(owner.posted[0].message, WM_DOWNLOAD_STAGE);
    EXPECT_EQ(owner.posted[0].wParam, 2u);
    EXPECT_EQ(transport->sessionsOpened(), 1);
}

TEST_F(DownloadWorkerTest, SessionThatCannotOpenCompletesWithStatusOne)
{
    transport->FailOpenSession();
    EXPECT_EQ(worker->StartDownload("http://example.test/", ""), CDownloadWorker::kStarted);
    Posted done = Complete();
    EXPECT_EQ(done.lParam, kDownloadCannotOpen);
    EXPECT_TRUE(transport->Requests().empty());
}

TEST_F(DownloadWorkerTest, InvalidPortCompletesWithStatusOneWithoutARequest)
{
    EXPECT_EQ(worker->StartDownload("http://example.test:70000/x", ""), CDownloadWorker::kStarted);
    EXPECT_EQ(Complete().lParam, kDownloadCannotOpen);
    EXPECT_TRUE(transport->Requests().empty());
}

TEST_F(DownloadWorkerTest, RefusesToStartUntilTheResultIsReleased)
{
    Fetch(TextResponse("first"));
    EXPECT_EQ(worker->StartDownload("http://example.test/again", ""), CDownloadWorker::kRefusedBusy);
    EXPECT_EQ(worker->GetResultText(), "first");
    EXPECT_EQ(worker->StartDownload("HTTP://example.test/", ""), CDownloadWorker::kRefusedAddress);
    worker->ReleaseResult();
    EXPECT_EQ(worker->GetResultText(), "");
    EXPECT_EQ(worker->StartDownload("http://example.test/again", ""), CDownloadWorker::kStarted);
    EXPECT_EQ(Complete().lParam, kDownloadOk);
}

TEST_F(DownloadWorkerTest, ResultTextEndsAtTheFirstZeroByte)
{
    Fetch(TextResponse(std::string("abc\0def", 7), "application/octet-stream"));
    EXPECT_EQ(worker->GetResultText(), "abc");
}

TEST_F(DownloadWorkerTest, CloseSessionClosesAfterTheTransferAndTheNextOneReopens)
{
    Fetch(TextResponse("a"));
    worker->CloseSession();
    EXPECT_EQ(transport->sessionsClosed(), 1);
    owner.posted.clear();
    Fetch(TextResponse("b"));
    EXPECT_EQ(owner.posted[0].message, WM_DOWNLOAD_STAGE);
    EXPECT_EQ(owner.posted[0].wParam, 1u) << "a new session is announced";
    EXPECT_EQ(transport->sessionsOpened(), 2);
}

TEST_F(DownloadWorkerTest, NothingStartsWithoutANotifyWindow)
{
    CDownloadWorker lonely(loop, std::make_unique<FakeHttpTransport>(TextResponse("x")), network, shared);
    EXPECT_EQ(lonely.StartDownload("http://example.test/", ""), CDownloadWorker::kRefusedBusy);
}

TEST_F(DownloadWorkerTest, IsConnectedFollowsTheNetworkState)
{
    EXPECT_TRUE(worker->IsConnected());
    network.connected = false;
    EXPECT_FALSE(worker->IsConnected());
}

} // namespace
} // namespace qor
