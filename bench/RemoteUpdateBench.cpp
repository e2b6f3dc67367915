// From the remote update's timer tick to the settings applied and saved, for a configuration
// file of 1,000,000 bytes served over HTTP from 127.0.0.1, with the real libcurl transport, the
// GLib event loop and the file-backed registry.

#include "platform/linux/CurlHttpTransport.h"
#include "platform/linux/FileRegistry.h"
#include "platform/linux/GLibEventLoop.h"
#include "platform/NetworkState.h"
#include "platform/Processes.h"
#include "saver/remote/DownloadProcessState.h"
#include "saver/remote/RemoteRegistry.h"
#include "saver/remote/RemoteUpdater.h"
#include "saver/settings/RegistryStore.h"
#include "saver/settings/SettingsRecord.h"
#include "tests/fakes/FakeUpdateHost.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace qor;

namespace {

// The size of both the served configuration and the plain download body, so the bytes reported per
// iteration match what crosses the socket.
constexpr size_t kConfigBytes = 1'000'000;

// Serves one body to every connection, as a plain HTTP/1.0 server would.
class OneFileServer {
public:
    // The address is zeroed, so its port is 0 and the kernel picks a free loopback port;
    // getsockname reads that port back into m_port before the serving thread starts.
    explicit OneFileServer(std::string body)
        : m_body(std::move(body))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 16);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    // Setting m_stop alone does not wake an accept that is already waiting; shutting the listener
    // down makes that accept fail, so Serve returns and the join can finish.
    ~OneFileServer()
    {
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_thread.join();
    }
    int port() const { return m_port; }

private:
    void Serve()
    {
        // The head is built once; Content-Length plus closing the connection after each response
        // tells the client where the body ends, as HTTP/1.0 does.
        std::string head = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
            + std::to_string(m_body.size()) + "\r\n\r\n";
        while (!m_stop) {
            int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0)
                return;
            std::string request;
            char buffer[4096];
            // Reads only until the blank line that ends the request headers; the path asked for is
            // ignored, and a closed or failing read still falls through to sending the response.
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t got = ::read(client, buffer, sizeof buffer);
                if (got <= 0)
                    break;
                request.append(buffer, size_t(got));
            }
            std::string response = head + m_body;
            // A megabyte seldom fits in one write, so the loop resumes from `sent` after each
            // partial write and gives up on the first error.
            for (size_t sent = 0; sent < response.size();) {
                ssize_t wrote = ::write(client, response.data() + sent, response.size() - sent);
                if (wrote <= 0)
                    break;
                sent += size_t(wrote);
            }
            ::close(client);
        }
    }

    std::string m_body;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

// Notification target for the remote updater: on WM_DOWNLOAD_COMPLETE it hands the result to the
// updater and then quits the loop, which is what lets loop.Run() in the timed step return.
class Window final : public platform::MessageTarget {
public:
    platform::EventLoop* loop = nullptr;
    CRemoteUpdater* updater = nullptr;
    void OnTimer(uint32_t) override { }
    void OnMessage(uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam) override
    {
        if (message != WM_DOWNLOAD_COMPLETE)
            return;
        updater->OnTXTReadFileCompleted(wParam, lParam);
        loop->Quit();
    }
};

// A configuration whose display list fills it to exactly kConfigBytes.
std::string MakeConfig(CRegistryStore& store)
{
    CSettingsRecord source;
    // ChangeTime 20 is the marker checked after the run; each iteration resets the live record to
    // 15, so only a configuration that was really applied brings it back to 20.
    source.m_nChangeTime = 20;
    std::string entries = "QORSSL3.00|";
    // Stops about 20,000 bytes short of the target, leaving room for the rest of the configuration
    // text before the exact padding below.
    for (int i = 0; entries.size() < kConfigBytes - 20000; ++i)
        entries += "<<" + std::to_string(i) + ">>|Lobby screen " + std::to_string(i)
            + "|http://intranet.example.test/lobby/" + std::to_string(i) + ".html|1|";
    source.m_strClipList = entries;
    // Pad one entry's name until the file has the size asked for (the list's length prefix may
    // gain a digit on the way).
    for (;;) {
        std::string text = CRemoteRegistry(source, store).BuildConfigText();
        // Six characters past "Lobby screen 0" lands just after "Lobby ", so the padding goes into
        // that entry's name. For example, a 999,990-byte text gets 10 'x' inserted; if the list's
        // length prefix then gains a digit, the next pass removes one.
        size_t at = source.m_strClipList.find("Lobby screen 0") + 6;
        if (text.size() == kConfigBytes)
            return text;
        if (text.size() < kConfigBytes)
            source.m_strClipList.insert(at, kConfigBytes - text.size(), 'x');
        else
            source.m_strClipList.erase(at, text.size() - kConfigBytes);
    }
}

void BM_TimerTickToSettingsSaved(benchmark::State& state)
{
    // The directory is named after the process id, so parallel runs do not share a hive; the
    // variables are set before RootsFromEnvironment reads them.
    std::filesystem::path root = std::filesystem::temp_directory_path() / ("qor-bench-remote-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    ::setenv("QORVANE_USER_REGISTRY", (root / "user").c_str(), 1);
    ::setenv("QORVANE_MACHINE_REGISTRY", (root / "machine").c_str(), 1);
    {
        platform::FileRegistry registry(platform::FileRegistry::RootsFromEnvironment());
        CRegistryStore store(registry, platform::SystemClock());
        std::string config = MakeConfig(store);
        OneFileServer server(config);

        CSettingsRecord record;
        record.m_bEnableRemoteUpdate = 1;
        record.m_nUpdateIntervalHours = 1;
        record.m_strRemoteUpdateURL = "http://127.0.0.1:" + std::to_string(server.port()) + "/qorvane.cfg";
        record.SaveSettings(store);

        platform::GLibEventLoop loop;
        CDownloadProcessState shared;
        qor::testing::FakeUpdateHost host;
        Window window;
        CRemoteUpdater updater(record, store, host,
            std::make_unique<CDownloadWorker>(loop, std::make_unique<platform::CurlHttpTransport>(),
                platform::SystemNetworkState(), shared),
            shared, &platform::StartDetached);
        window.loop = &loop;
        window.updater = &updater;
        updater.SetNotifyWindow(loop.Register(window));

        // Untimed setup: LastSuccessfulUpdate 0 makes the update due again, so every tick
        // downloads. Timed part: the tick starts the download and Run blocks until Window quits
        // the loop.
        for (auto _ : state) {
            state.PauseTiming();
            store.WriteLastSuccessfulUpdate(false, 0); // due again
            record.m_nChangeTime = 15;
            state.ResumeTiming();

            updater.OnUpdateTimer();
            loop.Run();
        }
        // Checks both the in-memory record and the value saved in the hive, so an apply without a
        // save also fails.
        if (record.m_nChangeTime != 20 || store.GetProfileIntNew(false, "ChangeTime", 0, "") != 20)
            state.SkipWithError("the configuration was not applied and saved");
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kConfigBytes));
    }
    std::filesystem::remove_all(root);
}
// Real time is measured because the download work happens away from the benchmark thread's CPU
// time; at least 3 s gives enough one-megabyte round trips.
BENCHMARK(BM_TimerTickToSettingsSaved)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The download alone: the worker fetches the same file and posts its completion.
void BM_DownloadOnly(benchmark::State& state)
{
    // The body is never parsed here, so any one-megabyte content serves.
    OneFileServer server(std::string(kConfigBytes, 'c'));
    platform::GLibEventLoop loop;
    CDownloadProcessState shared;
    CDownloadWorker worker(loop, std::make_unique<platform::CurlHttpTransport>(), platform::SystemNetworkState(), shared);
    struct Done final : platform::MessageTarget {
        platform::EventLoop* loop = nullptr;
        platform::LPARAM status = -1;
        void OnTimer(uint32_t) override { }
        void OnMessage(uint32_t message, platform::WPARAM, platform::LPARAM lParam) override
        {
            if (message == WM_DOWNLOAD_COMPLETE) {
                status = lParam;
                loop->Quit();
            }
        }
    } done;
    done.loop = &loop;
    worker.SetNotifyWindow(loop.Register(done));
    std::string address = "http://127.0.0.1:" + std::to_string(server.port()) + "/file";
    for (auto _ : state) {
        // The previous iteration's result is released before each new start, so every iteration
        // begins from the same worker state.
        worker.ReleaseResult();
        worker.StartDownload(address, "");
        loop.Run();
        if (done.status != kDownloadOk)
            state.SkipWithError("the download failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kConfigBytes));
}
BENCHMARK(BM_DownloadOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
