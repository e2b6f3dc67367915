/*
 * Tests Aria2Link, which asks an aria2 download manager over its JSON-RPC interface for its active
 * downloads and turns each into a bar-separated record. StartQuery starts a request in the
 * background, and TakeRecords hands over the result once: nothing while the query runs, an empty
 * list when it fails, and the records when it succeeds. FakeServer stands in for the manager on a
 * loopback port with a canned answer, a delay, or a slow large download for a real aria2c to
 * fetch. RecordsFromAnswer and RequestBody are static and are tested directly, with no network.
 */
#include "platform/linux/Aria2Link.h"

#include "platform/linux/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

namespace qor::platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A listening socket on 127.0.0.1 with a free port.
int Listen(uint16_t& port)
{
    // The address is zeroed, so it binds port 0 and the kernel picks a free port, which
    // getsockname then reads back.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        // On any failure the socket is closed and -1 is returned; the port is left as it was.
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// Answers every HTTP request on 127.0.0.1 with one canned body after a delay, and keeps the
// requests it saw. With `trickle`, it instead sends a large file a little at a time.
class FakeServer {
public:
    // The listening socket is opened before the thread starts, so Serve never sees an unset
    // descriptor.
    FakeServer(std::string body, std::chrono::milliseconds delay, bool trickle = false)
        : m_body(std::move(body))
        , m_delay(delay)
        , m_trickle(trickle)
    {
        m_listen = Listen(m_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~FakeServer()
    {
        // Serve polls with a 50 ms timeout, and Answer and Trickle check m_stop too, so the join
        // returns soon after m_stop is set.
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }
    uint16_t port() const { return m_port; }
    // Returns a copy taken under the lock, since the server thread appends to m_requests.
    std::string requests()
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    bool Wait(int fd, short events, int ms)
    {
        pollfd p { fd, events, 0 };
        // True only if the descriptor became ready within ms milliseconds; a timeout or an error
        // gives false.
        return ::poll(&p, 1, ms) > 0;
    }
    void Serve()
    {
        // One client at a time: read its whole request, record it, answer, close, then wait for
        // the next.
        while (!m_stop) {
            if (!Wait(m_listen, POLLIN, 50))
                continue;
            const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            std::string request;
            char buffer[4096];
            // Reads until the header ends and any body named by Content-Length has arrived; two
            // seconds of silence or a closed connection ends the read with what came so far.
            while (request.find("\r\n\r\n") == std::string::npos || !BodyComplete(request)) {
                if (!Wait(client, POLLIN, 2000))
                    break;
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, static_cast<size_t>(n));
            }
            {
                std::lock_guard lock(m_mutex);
                m_requests += request;
            }
            if (m_trickle)
                Trickle(client);
            else
                Answer(client);
            ::close(client);
        }
    }
    static bool BodyComplete(const std::string& request)
    {
        // Called only once the header end has been found, so headerEnd is a valid position here.
        const size_t headerEnd = request.find("\r\n\r\n");
        const size_t field = request.find("Content-Length: ");
        // A request without Content-Length, or one whose only Content-Length lies in the body,
        // counts as complete.
        if (field == std::string::npos || field > headerEnd)
            return true;
        // stoul reads the digits after the 16-character field name; e.g. a 120-byte body after the
        // blank line is complete once size - headerEnd - 4 reaches 120.
        return request.size() - headerEnd - 4 >= std::stoul(request.substr(field + 16));
    }
    void Answer(int client)
    {
        // Sleeps in 10 ms steps so that an 8-second delay still ends at once when the server
        // stops.
        for (auto until = Clock::now() + m_delay; Clock::now() < until && !m_stop;)
            std::this_thread::sleep_for(10ms);
        // Connection: close and an exact Content-Length let the client tell where the answer ends.
        const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
            + std::to_string(m_body.size()) + "\r\n\r\n" + m_body;
        ::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
    }
    void Trickle(int client)
    {
        // Announces a 10485760-byte body (10 MiB) but sends only 512 bytes every 100 ms, so a
        // download stays active for the whole test.
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: 10485760\r\n\r\n";
        ::send(client, head.data(), head.size(), MSG_NOSIGNAL);
        const std::string chunk(512, 'q');
        // Stops when the server stops or once a send fails, as when the client has gone.
        while (!m_stop && ::send(client, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0)
            std::this_thread::sleep_for(100ms);
    }

    std::string m_body;
    std::chrono::milliseconds m_delay;
    bool m_trickle;
    uint16_t m_port = 0;
    int m_listen = -1;
    std::atomic<bool> m_stop { false };
    std::mutex m_mutex;
    std::string m_requests;
    std::thread m_thread;
};

// Polls TakeRecords every 5 ms; nullopt means no result, not even an empty one, arrived within the
// limit.
std::optional<std::vector<std::string>> WaitForRecords(Aria2Link& link, std::chrono::milliseconds limit)
{
    for (auto until = Clock::now() + limit; Clock::now() < until;) {
        if (auto records = link.TakeRecords())
            return records;
        std::this_thread::sleep_for(5ms);
    }
    return std::nullopt;
}

// Three entries: one with a local path, one with an empty path and a URI, and a torrent with a bar
// in its name and no download speed.
constexpr const char* kTwoDownloads = R"({"id":"qorvane","jsonrpc":"2.0","result":[
  {"completedLength":"250","downloadSpeed":"1024","totalLength":"1000",
   "files":[{"index":"1","path":"/home/u/Downloads/debian.iso","uris":[]}]},
  {"completedLength":"0","downloadSpeed":"0","totalLength":"0",
   "files":[{"index":"1","path":"","uris":[{"status":"used","uri":"http://example.invalid/pub/notes.txt"}]}]},
  {"completedLength":"5","totalLength":"10","bittorrent":{"info":{"name":"big|set"}},
   "files":[{"path":"/x/part1"}]}]})";

TEST(Aria2Link, ReadsTheActiveDownloadsAsRecords)
{
    FakeServer server(kTwoDownloads, 0ms);
    Aria2Link link(server.port());
    // Without a query there is no result at all, not an empty one.
    EXPECT_FALSE(link.TakeRecords()) << "nothing before a query";
    link.StartQuery();
    const auto records = WaitForRecords(link, 5000ms);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 3u);
    // Record fields are name, total, percent and speed with a trailing bar; 250 of 1000 gives 25%,
    // and the name is the last part of the path.
    EXPECT_EQ((*records)[0], "debian.iso|1000|25%|1024|");
    // With an empty path, the name comes from the last part of the URI; a zero total gives 0%.
    EXPECT_EQ((*records)[1], "notes.txt|0|0%|0|");
    // The torrent's own name is used, with its bar turned into a space; the missing speed leaves
    // its field empty, and 5 of 10 gives 50%.
    EXPECT_EQ((*records)[2], "big set|10|50%||");
    EXPECT_NE(server.requests().find("POST /jsonrpc"), std::string::npos);
    EXPECT_NE(server.requests().find("\"method\":\"aria2.tellActive\""), std::string::npos);
    // A result is handed out once; a second take sees nothing until the next query.
    EXPECT_FALSE(link.TakeRecords()) << "taken once";
}

// The figures come from another program: products of them once overflowed (undefined behaviour).
TEST(Aria2Link, PercentStaysWithinZeroToHundredWhateverTheFigures)
{
    struct Case {
        const char* completed;
        const char* total;
        const char* percent;
    };
    const Case cases[] = {
        { "9223372036854775000", "9223372036854775807", "99%" },
        { "4000000000000000000", "8000000000000000000", "50%" },
        { "9223372036854775807", "1", "100%" },
        { "99999999999999999999999", "99999999999999999999999", "100%" },
        { "150", "100", "100%" },
        { "-5", "100", "0%" },
        { "5", "-100", "0%" },
        { "junk", "100", "0%" },
    };
    for (const Case& c : cases) {
        // The figures are quoted strings in the answer, as aria2 sends them, and the total field
        // echoes the given text.
        const std::string answer = std::string(R"({"result":[{"completedLength":")") + c.completed
            + R"(","totalLength":")" + c.total + R"(","files":[{"path":"/d/f"}]}]})";
        const auto records = Aria2Link::RecordsFromAnswer(answer);
        ASSERT_EQ(records.size(), 1u) << answer;
        // Worked clamps: 150 of 100 gives 100%, either figure negative or not a number gives 0%,
        // and figures beyond 64 bits still land in 0 to 100.
        EXPECT_EQ(records[0], std::string("f|") + c.total + "|" + c.percent + "||") << answer;
    }
}

// Found by the fuzzer: a bar inside a figure's text made a record of six fields.
TEST(Aria2Link, BarsInAnyFieldAreBlanked)
{
    const auto records = Aria2Link::RecordsFromAnswer(R"({"result":[{"completedLength":"4","totalLength":"8|9",)"
                                                      R"("downloadSpeed":"1|2","files":[{"path":"/d/a|b"}]}]})");
    ASSERT_EQ(records.size(), 1u);
    // A bar in any field would add a field, so each becomes a space; "4" of "8|9" still reads 50%.
    EXPECT_EQ(records[0], "a b|8 9|50%|1 2|");
}

TEST(Aria2Link, NoManagerMeansNoRecords)
{
    uint16_t port = 0;
    // Opening and closing a listener leaves a port on which nothing listens, so connecting is
    // refused.
    const int fd = Listen(port);
    ::close(fd); // nobody listens there now
    Aria2Link link(port);
    link.StartQuery();
    const auto records = WaitForRecords(link, 5000ms);
    // A failed connection still ends the query with a result, an empty list, and not with nothing.
    ASSERT_TRUE(records);
    EXPECT_TRUE(records->empty());
}

TEST(Aria2Link, GivesUpOnASlowManagerWithoutHoldingTheCaller)
{
    FakeServer server(kTwoDownloads, 8000ms);
    Aria2Link link(server.port());
    const auto start = Clock::now();
    link.StartQuery();
    // A second start while the first query runs must neither block nor start another request.
    link.StartQuery(); // under way: not started twice
    EXPECT_LT(Clock::now() - start, 300ms) << "the query runs in the background";
    // The manager is still holding its answer, so no result is ready yet.
    EXPECT_FALSE(link.TakeRecords());
    const auto records = WaitForRecords(link, 6000ms);
    // The server waits 8 seconds, but an empty result must come within about 6, so the link ends
    // the query on its own time limit.
    ASSERT_TRUE(records) << "the time limit ends the query long before the manager answers";
    EXPECT_TRUE(records->empty());
}

TEST(Aria2Link, ErrorsAndOtherTextGiveNoRecords)
{
    for (const char* answer : { R"({"id":"qorvane","jsonrpc":"2.0","error":{"code":1,"message":"Unauthorized"}})",
             "not json", R"({"result":[1,"x",{"files":7}]})", R"([])" }) {
        const auto records = Aria2Link::RecordsFromAnswer(answer);
        // The third answer has one object among non-objects, and only that object gives a record.
        if (std::string(answer).find("files\":7") != std::string::npos) {
            ASSERT_EQ(records.size(), 1u) << "an odd record still counts, without a name";
            // An object whose files field is not a list gives a record with empty name, total and
            // speed and 0%.
            EXPECT_EQ(records[0], "||0%||");
        } else {
            EXPECT_TRUE(records.empty()) << answer;
        }
    }
}

TEST(Aria2Link, RequestCarriesTheSecretAsItsFirstParameter)
{
    // The keys asked of tellActive, in the order the request lists them.
    const std::string keys = R"(["totalLength","completedLength","downloadSpeed","files","bittorrent"])";
    const std::pair<std::string, std::string> cases[] = {
        { "", "[" + keys + "]" },
        { "s3cret", R"(["token:s3cret",)" + keys + "]" },
        // Quotes and backslashes stay inside the string: the secret cannot add parameters.
        { R"(a"],"x\)", R"(["token:a\"],\"x\\",)" + keys + "]" },
    };
    for (const auto& [secret, params] : cases) {
        const std::string body = Aria2Link::RequestBody(secret);
        EXPECT_NE(body.find(R"("method":"aria2.tellActive")"), std::string::npos) << body;
        EXPECT_NE(body.find(R"("params":)" + params), std::string::npos) << body;
    }
}

// aria2 itself, downloading from a local server that sends slowly, as the marquee would see it.
TEST(Aria2Link, TalksToARealAria2)
{
    FakeServer source("", 0ms, true);
    // Opening and closing a listener leaves a port that was free a moment ago for aria2's RPC
    // interface.
    uint16_t rpcPort = 0;
    ::close(Listen(rpcPort));
    testing::TempDir dir;
    const std::string url = "http://127.0.0.1:" + std::to_string(source.port()) + "/payload.bin";
    const std::string portArg = "--rpc-listen-port=" + std::to_string(rpcPort);
    const std::string dirArg = "--dir=" + dir.path().string();
    const std::string secret = "fleet-s3cret";
    // --split=1 and one connection per server make aria2 fetch through the single slow connection
    // that Trickle serves.
    std::vector<std::string> args { "aria2c", "--no-conf", "--enable-rpc", portArg, "--rpc-secret=" + secret, dirArg,
        "--quiet=true",
        "--split=1", "--max-connection-per-server=1", "--file-allocation=none", "--disable-ipv6=true", url };
    const pid_t pid = StartChild(args).pid;
    ASSERT_GT(pid, 0) << "aria2c is installed by scripts/install-deps";
    // Kills and reaps aria2c however the test ends, even when an ASSERT returns early.
    struct Reap {
        pid_t pid;
        ~Reap()
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } reap { pid };

    Aria2Link link(rpcPort, secret);
    // The size is known once the source has answered: until then aria2 reports 0.
    auto sized = [](const std::vector<std::string>& r) { return r.size() == 1 && r[0].find("|10485760|") != std::string::npos; };
    std::vector<std::string> records;
    // Queries again every 2 seconds at most, for up to 20 seconds, until the one download reports
    // its full size.
    for (auto until = Clock::now() + 20s; !sized(records) && Clock::now() < until;) {
        link.StartQuery();
        if (auto r = WaitForRecords(link, 2000ms))
            records = *r;
        if (!sized(records))
            std::this_thread::sleep_for(100ms);
    }
    ASSERT_EQ(records.size(), 1u);
    // rfind from position 0 is a prefix test: the name comes from the URL and the total from the
    // server's Content-Length.
    EXPECT_EQ(records[0].rfind("payload.bin|10485760|", 0), 0u) << records[0];
    EXPECT_NE(records[0].find("%|"), std::string::npos) << records[0];

    // Without the secret the manager tells nothing.
    Aria2Link stranger(rpcPort);
    stranger.StartQuery();
    // Without the secret aria2 refuses the call, and the link turns that error answer into an
    // empty list.
    const auto refused = WaitForRecords(stranger, 5000ms);
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->empty());
}

} // namespace
} // namespace qor::platform
