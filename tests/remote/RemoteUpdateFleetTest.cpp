#include "platform/Clock.h"
#include "platform/linux/FileRegistry.h"
#include "saver/remote/RemoteRegistry.h"
#include "saver/settings/RegistryStore.h"
#include "saver/settings/SettingsRecord.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

namespace qor {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::EndsWith;

constexpr int kMembers = 5;
constexpr const char* kMessage = "Lobby open 8 to 6";

// Five screen savers with hives of their own, updated from one server on 127.0.0.1. Each runs the
// display window's update calls in a process of its own, so that what a process remembers between
// downloads is its own too.
class RemoteUpdateFleetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server->running());
        port = server->port();
        for (int i = 0; i < kMembers; ++i) {
            platform::FileRegistry registry(Roots(i));
            CRegistryStore store(registry, platform::SystemClock());
            CSettingsRecord record = FleetSettings();
            record.SaveSettings(store);
        }
    }

    void TearDown() override
    {
        Report(control / "stop", "");
        for (auto& member : members) {
            testing::ProcessResult result = member.get();
            EXPECT_EQ(result.exitCode, 0) << result.err;
        }
    }

    platform::FileRegistry::Roots Roots(int member) const
    {
        fs::path hive = dir / ("member" + std::to_string(member));
        return { hive / "user", hive / "machine", {} };
    }

    // What the administrator set on every machine: the message and the configuration from the
    // server, checked every hour.
    CSettingsRecord FleetSettings() const
    {
        CSettingsRecord record;
        record.m_bEnableRemoteUpdate = 1;
        record.m_strRemoteUpdateURL = Url("cfg.txt");
        record.m_bShowRemoteMessage = 1;
        record.m_strRemoteMessage = Url("motd.txt");
        record.m_nEditRemoteUpdateDays = 0;
        record.m_nEditRemoteUpdateHours = 1;
        return record;
    }

    // The server dates each file by its modification time, as web servers do.
    std::string Url(const std::string& name) const
    {
        return "http://127.0.0.1:" + std::to_string(port) + "/file/" + name + "?lastmod=mtime";
    }

    // Publishes a file with the given modification time (seconds after the first).
    void Publish(const std::string& name, const std::string& text, int seconds)
    {
        fs::path file = docroot.path() / name;
        std::ofstream(file, std::ios::binary) << text;
        fs::last_write_time(file, epoch + std::chrono::seconds(seconds));
    }

    // The fleet's configuration, with its own change time.
    std::string Configuration(int32_t changeTime) const
    {
        platform::FileRegistry registry(Roots(0));
        CRegistryStore store(registry, platform::SystemClock());
        CSettingsRecord record = FleetSettings();
        record.m_nChangeTime = changeTime;
        record.m_strLastRemoteMessage = kMessage; // a configuration carries the message too
        return CRemoteRegistry(record, store).BuildConfigText();
    }

    void StartMembers()
    {
        for (int i = 0; i < kMembers; ++i) {
            testing::ProcessOptions options;
            options.setEnv = { { "QORVANE_USER_REGISTRY", Roots(i).currentUser.string() },
                { "QORVANE_MACHINE_REGISTRY", Roots(i).localMachine.string() } };
            options.timeout = 120s;
            std::vector<std::string> argv = { QOR_FLEET_MEMBER, control.path().string(), std::to_string(i) };
            members.push_back(std::async(std::launch::async, testing::RunProcess, argv, options));
        }
    }

    static void Report(const fs::path& file, const std::string& text)
    {
        fs::path part = file;
        part += ".part";
        std::ofstream(part) << text;
        fs::rename(part, file);
    }

    // Lets `seconds` pass on every machine and has each run its next check.
    void NextCheck(int step, int seconds) { Report(control / ("go." + std::to_string(step)), std::to_string(seconds)); }

    // The result each member recorded at a step, once all have.
    std::vector<std::string> Results(int step)
    {
        std::vector<std::string> results;
        auto deadline = std::chrono::steady_clock::now() + 60s;
        for (int i = 0; i < kMembers; ++i) {
            fs::path file = control / (std::to_string(i) + "." + std::to_string(step));
            while (!fs::exists(file) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(20ms);
            std::ifstream in(file);
            results.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return results;
    }

    void ExpectEveryMember(int step, const std::string& result, int32_t changeTime)
    {
        std::vector<std::string> results = Results(step);
        for (int i = 0; i < kMembers; ++i) {
            EXPECT_THAT(results[size_t(i)], EndsWith(" - " + result)) << "member " << i << ", step " << step;
            platform::FileRegistry registry(Roots(i));
            CRegistryStore store(registry, platform::SystemClock());
            EXPECT_EQ(store.GetProfileIntNew(false, "ChangeTime", 0, ""), changeTime)
                << "member " << i << ", step " << step;
            EXPECT_EQ(store.GetProfileStringNew(false, "LastRemoteMessage", "", ""), kMessage)
                << "member " << i;
        }
    }

    testing::TempDir dir;
    testing::TempDir control;
    testing::TempDir docroot;
    std::unique_ptr<testing::TestHttpServer> server = std::make_unique<testing::TestHttpServer>(docroot.path());
    int port = 0;
    fs::file_time_type epoch = fs::file_time_type::clock::now() - 24h;
    std::vector<std::future<testing::ProcessResult>> members;
};

TEST_F(RemoteUpdateFleetTest, EveryMachineAppliesEachConfigurationThroughAnOutage)
{
    // The message and the configuration deployed in the same second carry the same date.
    Publish("motd.txt", kMessage, 0);
    Publish("cfg.txt", Configuration(41), 0);
    StartMembers();
    ExpectEveryMember(0, "Success - Updated", 41);

    // A new configuration is applied by the next scheduled check.
    Publish("cfg.txt", Configuration(42), 60);
    NextCheck(1, 3600 + 300);
    ExpectEveryMember(1, "Success - Updated", 42);

    // The server is down for one check and back for the next five minutes later.
    Publish("cfg.txt", Configuration(43), 120);
    server.reset();
    NextCheck(2, 3600 + 300);
    ExpectEveryMember(2, "Error connecting to remote site", 42);
    server = std::make_unique<testing::TestHttpServer>(docroot.path(), nullptr, port);
    ASSERT_TRUE(server->running());
    NextCheck(3, 300);
    ExpectEveryMember(3, "Success - Updated", 43);
}

} // namespace
} // namespace qor
