/*
 * Tests LaunchWMIBrowser with a BrowserLauncher whose lookup always answers /usr/bin/web with a %u
 * slot and whose starter records each argument vector. Web addresses pass through unchanged and
 * local paths become file URLs. Anything beginning with a dash starts nothing. A second test
 * checks the trace written to stderr while a page is opened.
 */
#include "saver/input/BrowserLaunch.h"

#include "platform/ProgramFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace qor {
namespace {

using platform::StartResult;

struct Launch {
    std::vector<std::vector<std::string>> started;
    // The "%u" slot is where the location lands, as the expected argument vectors show.
    BrowserLauncher launcher { [] { return std::vector<std::string> { "/usr/bin/web", "%u" }; },
        [this](const std::vector<std::string>& argv) {
            started.push_back(argv);
            // Every start reports success, so a 0 from LaunchWMIBrowser can only come from
            // refusing the location.
            return StartResult { true, 0, 1 };
        } };
};

// Lists arrive by remote update: a location must never become an option of the browser.
TEST(BrowserLaunchTest, LocationsReachTheBrowserOnlyAsAddresses)
{
    struct Case {
        std::string location;
        std::vector<std::vector<std::string>> started;
    };
    const Case cases[] = {
        { "http://127.0.0.1/a", { { "/usr/bin/web", "http://127.0.0.1/a" } } },
        { "/srv/pages/one two.html", { { "/usr/bin/web", platform::FileUrlFromPath("/srv/pages/one two.html") } } },
        { "--renderer-cmd-prefix=touch /tmp/x", {} },
        { "-new-instance", {} },
        { "-", {} },
    };
    for (const Case& c : cases) {
        Launch launch;
        // The launch returns 1 when exactly one browser was started and 0 when the location was
        // refused.
        EXPECT_EQ(LaunchWMIBrowser(c.location, launch.launcher), c.started.empty() ? 0 : 1) << c.location;
        EXPECT_EQ(launch.started, c.started) << c.location;
    }
    EXPECT_EQ(platform::FileUrlFromPath("/srv/pages/one two.html").rfind("file://", 0), 0u);
}

TEST(BrowserLaunchTest, OpeningAPageFindsTheBrowserThroughGetBrowserPath)
{
    Launch launch;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(LaunchWMIBrowser("http://127.0.0.1/", launch.launcher), 1);
    std::string trace = ::testing::internal::GetCapturedStderr();
    // The three lines must appear together and in this order somewhere in the captured output.
    EXPECT_THAT(trace, ::testing::HasSubstr("{QOR} - LaunchWMIBrowser strURL -> http://127.0.0.1/\n"
                                            "{QOR} - Inside GetBrowserPath\n"
                                            "{QOR} - \tGetBrowserPath = /usr/bin/web\n"));
}

} // namespace
} // namespace qor
