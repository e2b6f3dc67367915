// One screen saver of a fleet, as far as the remote update goes: the display window's start-up
// and timer-6 calls on the real transport and a real registry hive, with a clock that the test
// moves on. Used by RemoteUpdateFleetTest.
//
// fleet_member CONTROL_DIR NAME: runs the start-up update, writes CONTROL_DIR/NAME.0 with the
// recorded result, then for k = 1, 2, ... waits for CONTROL_DIR/go.k (its text: the seconds that
// pass before the next check), runs that check and writes NAME.k; CONTROL_DIR/stop ends it.

#include "platform/Clock.h"
#include "platform/HttpTransport.h"
#include "platform/linux/FileRegistry.h"
#include "saver/remote/DownloadProcessState.h"
#include "saver/remote/DownloadWorker.h"
#include "saver/remote/RemoteUpdater.h"
#include "saver/settings/RegistryStore.h"
#include "saver/settings/SettingsRecord.h"
#include "tests/fakes/FakeClock.h"
#include "tests/fakes/FakeEventLoop.h"
#include "tests/fakes/FakeUpdateHost.h"
#include "tests/fakes/FakeHttpTransport.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

using namespace qor;
namespace fs = std::filesystem;

// Every step of the test is bounded: a member left alone ends by itself.
constexpr auto kLimit = std::chrono::seconds(60);

// Waits for either file; the one that appeared, or an empty path when none did in time.
fs::path WaitForEither(const fs::path& one, const fs::path& other)
{
    auto deadline = std::chrono::steady_clock::now() + kLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        for (const fs::path& file : { one, other }) {
            if (fs::exists(file))
                return file;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
}

// Written whole under another name and renamed, so that the test never reads half a file.
void Report(const fs::path& file, const std::string& text)
{
    fs::path part = file;
    part += ".part";
    std::ofstream(part) << text;
    fs::rename(part, file);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const fs::path control = argv[1];
    const std::string name = argv[2];

    platform::FileRegistry registry(platform::FileRegistry::RootsFromEnvironment());
    testing::FakeClock clock(platform::SystemClock().Now());
    CRegistryStore store(registry, clock);
    CSettingsRecord record;
    record.LoadSettings(store);

    testing::FakeEventLoop loop;
    testing::FakeNetworkState network; // the fleet's server is on this machine
    CDownloadProcessState shared;
    testing::FakeUpdateHost host;
    testing::UpdaterWindow window;
    auto worker = std::make_unique<CDownloadWorker>(loop, platform::CreateHttpTransport(), network, shared);
    worker->SetNoProgressLimit(std::chrono::seconds(5));
    CRemoteUpdater updater(record, store, host, std::move(worker), shared, [](const std::vector<std::string>&) {
        return platform::StartResult {};
    });
    window.updater = &updater;
    updater.SetNotifyWindow(loop.Register(window));

    auto finish = [&] {
        auto deadline = std::chrono::steady_clock::now() + kLimit;
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            loop.DeliverPosted();
        } while (shared.m_bDownloadBusy && std::chrono::steady_clock::now() < deadline);
        return !shared.m_bDownloadBusy;
    };

    // The display window's creation: the message first, then the update check it posts.
    if (record.m_bShowRemoteMessage)
        updater.UpdateTextFile(record.m_strRemoteMessage);
    if (record.m_bEnableRemoteUpdate)
        updater.OnUpdateTimer();
    if (!finish())
        return 3;
    Report(control / (name + ".0"), record.m_strLastUpdateResult);

    for (int step = 1;; ++step) {
        const fs::path go = control / ("go." + std::to_string(step));
        const fs::path next = WaitForEither(go, control / "stop");
        if (next != go)
            return next.empty() ? 4 : 0;
        int64_t seconds = 0;
        std::ifstream(go) >> seconds;
        clock.Advance(seconds);
        updater.OnUpdateTimer();
        if (!finish())
            return 3;
        Report(control / (name + "." + std::to_string(step)), record.m_strLastUpdateResult);
    }
}
