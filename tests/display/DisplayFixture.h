#pragma once

#include "platform/InputMessages.h"
#include "saver/display/DisplayContext.h"
#include "saver/display/DrawWnd.h"
#include "saver/displaylist/DisplayList.h"
#include "saver/settings/RegistryStore.h"
#include "saver/settings/SettingsRecord.h"
#include "tests/fakes/FakeClock.h"
#include "tests/fakes/FakeEventLoop.h"
#include "tests/fakes/FakeRegistry.h"
#include "tests/fakes/FakeWindowSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor::testing {

// A display window's world: settings in a fake registry, a virtual clock and loop kept in step,
// and a screen of fake windows with a fake browser.
class DisplayFixture : public ::testing::Test {
protected:
    static constexpr const char* kThreeEntriesMiddleUnchecked
        = "QORSSL3.00|<<0>>|Zero|http://127.0.0.1/zero.html|1|<<1>>|One|http://127.0.0.1/one.html|0|"
          "<<2>>|Two|http://127.0.0.1/two.png|1|";

    void SetInt(const char* name, int32_t value) { store.WriteProfileIntNew(false, name, value, ""); }
    void SetText(const char* name, const std::string& value) { store.WriteProfileStringNew(false, name, value, ""); }
    std::string StoredCurrentIndex() const { return store.GetProfileStringNew(false, "CurrentIndex", "", ""); }

    // Moves the clock and the loop on together, one second at a time.
    void Tick(int seconds)
    {
        for (int i = 0; i < seconds; ++i) {
            clock.Advance(1);
            loop.AdvanceMs(1000);
        }
    }
    // A navigation as the browser reports it: before, content arriving, document complete.
    void CompleteNavigation(const std::string& url)
    {
        ASSERT_NE(windows.browserEvents, nullptr);
        windows.browserEvents->OnBeforeNavigate2(url);
        windows.browserEvents->OnNavigateComplete2(url);
        windows.browserEvents->OnDocumentComplete(url);
        loop.DeliverPosted();
    }
    const std::vector<std::string>& Navigations() const { return windows.browser->navigations; }

    FakeRegistry registry;
    FakeClock clock;
    CRegistryStore store { registry, clock };
    FakeEventLoop loop;
    FakeWindowSystem windows;
    CSettingsRecord settings;
    std::vector<std::vector<std::string>> started;
    DisplayContext context { settings, store, loop, clock, windows, 0,
        [this](const std::vector<std::string>& argv) {
            started.push_back(argv);
            return platform::StartResult { true, 0, 4242 };
        },
        [] { return std::string("/opt/qorvane/Qorvane"); }, [] { return 777u; }, {}, false };
};

} // namespace qor::testing
