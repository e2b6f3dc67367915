/*
 * Tests how the daemon-style start is read from -root, -window-id and the daemon's environment
 * variable, and how CSaverApp runs inside the window it names. The fixture builds the app lazily
 * and fills only the store, loop, clock and window services. Whether a start counts as a preview
 * or as the full display depends on the host window's rectangle.
 */
#include "saver/app/SaverApp.h"
#include "saver/app/XScreenSaverArguments.h"
#include "saver/display/DrawWnd.h"
#include "tests/fakes/FakeClock.h"
#include "tests/fakes/FakeEventLoop.h"
#include "tests/fakes/FakeRegistry.h"
#include "tests/fakes/FakeWindowSystem.h"

#include <gtest/gtest.h>

namespace qor::testing {
namespace {

using Kind = XScreenSaverStart::Kind;

// -window-id, with one or two dashes and a hex or decimal id, wins over both -root and the
// environment. -root with an empty variable goes full screen. A malformed or missing id gives
// InWindow with id 0. The saver's own forms give None even when the variable is set, and "root"
// without a dash or "-rooted" do not match.
TEST(XScreenSaverArgumentsTest, WindowComesFromTheOptionOrTheDaemonsVariable)
{
    struct Case {
        std::vector<std::string> args;
        std::string environment;
        Kind kind;
        uint64_t windowId;
    } cases[] = {
        { { "-root" }, "0x1a00007", Kind::InWindow, 0x1a00007 },
        { { "--root" }, "27262983", Kind::InWindow, 27262983 },
        { { "-root" }, "", Kind::FullScreen, 0 },
        { { "-window-id", "0x400001" }, "", Kind::InWindow, 0x400001 },
        { { "--window-id", "4194305" }, "0x77", Kind::InWindow, 4194305 },
        { { "-root", "-window-id", "0x10" }, "0x20", Kind::InWindow, 0x10 },
        // A malformed id names no window: nothing is shown rather than something else.
        { { "-window-id", "0x40zz" }, "", Kind::InWindow, 0 },
        { { "-window-id" }, "", Kind::InWindow, 0 },
        { { "-root" }, "window", Kind::InWindow, 0 },
        // The screen saver's own forms are left to its command line, variable or not.
        { {}, "0x1a00007", Kind::None, 0 },
        { { "/s" }, "0x1a00007", Kind::None, 0 },
        { { "/p", "4242" }, "", Kind::None, 0 },
        { { "root" }, "", Kind::None, 0 },
        { { "-rooted" }, "", Kind::None, 0 },
    };
    for (const Case& c : cases) {
        XScreenSaverStart start = ReadXScreenSaverStart(c.args, c.environment);
        // Labels each case by its first argument and the variable's value.
        std::string shown = (c.args.empty() ? std::string("(none)") : c.args[0]) + " / " + c.environment;
        EXPECT_EQ(start.kind, c.kind) << shown;
        EXPECT_EQ(start.windowId, c.windowId) << shown;
    }
}

class XScreenSaverStartTest : public ::testing::Test {
protected:
    CSaverApp& App()
    {
        if (!app) {
            // Only the services these starts use; the others stay empty whatever start-up adds.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
            CSaverApp::Services services { .store = store, .loop = loop, .clock = clock, .windows = windows };
#pragma GCC diagnostic pop
            app = std::make_unique<CSaverApp>(std::move(services));
        }
        return *app;
    }

    FakeRegistry registry;
    FakeClock clock;
    CRegistryStore store { registry, clock };
    FakeEventLoop loop;
    FakeWindowSystem windows;
    std::unique_ptr<CSaverApp> app;
};

// A host rectangle equal to the primary display gives a non-preview window. m_bSaverShown stays
// false.
TEST_F(XScreenSaverStartTest, TheDaemonsFullScreenWindowShowsTheFullDisplay)
{
    windows.hostWindows = { 0x400001 };
    windows.hostRect = windows.primary;
    ASSERT_TRUE(App().InitInstance({ "-window-id", "0x400001" }));
    ASSERT_NE(App().MainWindow(), nullptr);
    EXPECT_FALSE(App().MainWindow()->IsPreview());
    EXPECT_FALSE(App().m_bPreview);
    EXPECT_FALSE(App().m_bSaverShown); // locking is the daemon's, not this program's
}

// hostRect keeps the fake's own default here, which this test treats as smaller than the display,
// so the start becomes a preview.
TEST_F(XScreenSaverStartTest, ASmallDaemonWindowShowsAPreview)
{
    windows.hostWindows = { 0x400001 };
    ASSERT_TRUE(App().InitInstance({ "-window-id", "4194305" }));
    EXPECT_TRUE(App().MainWindow()->IsPreview());
    EXPECT_TRUE(App().m_bPreview);
}

// The same app object is started twice. Neither an id missing from hostWindows nor an id that
// parses to 0 yields a main window.
TEST_F(XScreenSaverStartTest, AWindowThatDoesNotExistEndsTheProgram)
{
    EXPECT_FALSE(App().InitInstance({ "-window-id", "0x400001" }));
    EXPECT_EQ(App().MainWindow(), nullptr);
    EXPECT_FALSE(App().InitInstance({ "-window-id", "junk" }));
    EXPECT_EQ(App().MainWindow(), nullptr);
}

} // namespace
} // namespace qor::testing
