/*
 * Sets up the surroundings that the remote update tests run in. It provides an in-memory registry
 * behind CRegistryStore, a fake clock, a fake network and event loop, shared download state, and a
 * scripted HTTP transport created by MakeWorker. Tests build their CRemoteUpdater from these
 * members, call FinishDownloads to pump posted messages until the shared busy flag clears, then
 * inspect the registry through Stored, StoredSettings and Due. The startProgram callable records
 * every program launch and reports success or failure according to programStarts.
 */
#pragma once

#include "saver/remote/DownloadProcessState.h"
#include "saver/remote/DownloadWorker.h"
#include "saver/remote/RemoteRegistry.h"
#include "saver/remote/RemoteUpdater.h"
#include "saver/settings/RegistryStore.h"
#include "saver/settings/SettingsRecord.h"
#include "tests/fakes/FakeClock.h"
#include "tests/fakes/FakeEventLoop.h"
#include "tests/fakes/FakeHttpTransport.h"
#include "tests/fakes/FakeRegistry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace qor::testing {

// Shorthand for a served plain-text body, with text/plain as the default content type.
inline FakeHttpTransport::Response ServedText(std::string body, std::string contentType = "text/plain")
{
    return FakeHttpTransport::TextResponse(std::move(body), std::move(contentType));
}

// What the remote update sees of its machine: an in-memory registry, a settable clock and
// network, a scripted server, and a recorder of the programs it starts.
class RemoteUpdateFixture : public ::testing::Test {
protected:
    RemoteUpdateFixture()
        : store(registry, clock)
    {
        // Writes the default settings to the store first, so the registry holds every setting
        // before any test runs.
        record.SaveSettings(store);
        // Records each argv and reports success or error 2, as programStarts says at the moment of
        // the call.
        startProgram = [this](const std::vector<std::string>& argv) {
            started.push_back(argv);
            platform::StartResult result;
            result.started = programStarts;
            result.error = programStarts ? 0 : 2;
            return result;
        };
    }

    std::unique_ptr<CDownloadWorker> MakeWorker(FakeHttpTransport::Response response = ServedText("hello"))
    {
        auto fake = std::make_unique<FakeHttpTransport>(std::move(response));
        // The worker owns the transport, so this pointer is valid only while that worker lives.
        transport = fake.get();
        return std::make_unique<CDownloadWorker>(loop, std::move(fake), network, shared);
    }

    // Delivers posted messages until the process has no download running.
    void FinishDownloads()
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            loop.DeliverPosted();
        } while (shared.m_bDownloadBusy && std::chrono::steady_clock::now() < deadline);
        // On timeout the assertion fails the test and returns from this helper only; the caller
        // goes on.
        ASSERT_FALSE(shared.m_bDownloadBusy) << "the download never completed";
    }

    // Every stored value of the user's settings but the update's own bookkeeping.
    std::map<std::string, std::pair<platform::RegType, std::vector<uint8_t>>> StoredSettings() const
    {
        std::map<std::string, std::pair<platform::RegType, std::vector<uint8_t>>> values;
        // Reads only the per-user settings key, so values stored under the common location are not
        // included.
        for (const auto& [name, value] : registry.ValuesOf(platform::RegRoot::CurrentUser, CRegistryStore::kSettingsKey))
            values[name] = { value.type, value.data };
        for (const char* own : { "lastupdateresult", "lastsucremoteupdate", "lastremotecrc" })
            values.erase(own);
        return values;
    }

    std::string Stored(std::string_view name) const
    {
        return store.GetProfileStringNew(false, name, "(none)", "");
    }

    // Asks the store whether the interval in the fixture's record has passed since the last
    // successful update.
    bool Due() const { return store.IsUpdateDue(false, record.m_nUpdateIntervalHours); }

    // A configuration file as another installation would write it.
    std::string ConfigText(const std::function<void(CSettingsRecord&)>& change)
    {
        CSettingsRecord other;
        change(other);
        // Built from a separate record but the fixture's store, so the fixture's record stays as
        // it was.
        return CRemoteRegistry(other, store).BuildConfigText();
    }

    FakeRegistry registry;
    FakeClock clock { 1'800'000'000 };
    CRegistryStore store;
    CSettingsRecord record;
    FakeEventLoop loop;
    FakeNetworkState network;
    CDownloadProcessState shared;
    // Null until MakeWorker is called.
    FakeHttpTransport* transport = nullptr;
    // Tests set this to false to make every later program start fail.
    bool programStarts = true;
    std::vector<std::vector<std::string>> started;
    platform::ProcessStarter startProgram;
};

} // namespace qor::testing
