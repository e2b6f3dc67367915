// Image fitting and page scrolling run as scripts in a real WebKitGTK page, under a private Xvfb.
#include "platform/linux/gui/WebKitBrowser.h"
#include "saver/display/PageScroller.h"
#include "saver/display/Placement.h"
#include "tests/support/PrivateXvfb.h"
#include "tests/support/TempDir.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace qor {
namespace {

using platform::PageScript;

// GTK on an Xvfb of this program's own.
class XvfbEnvironment final : public ::testing::Environment {
public:
    // GTK is initialised only after the private X server is running, since it needs a display.
    void SetUp() override
    {
        m_xvfb = std::make_unique<testing::PrivateXvfb>();
        ASSERT_TRUE(m_xvfb->running()) << "Xvfb did not start";
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    }
    // Stops the X server after every test has run.
    void TearDown() override { m_xvfb.reset(); }

private:
    std::unique_ptr<testing::PrivateXvfb> m_xvfb;
};

// gtest takes ownership of the environment; the variable exists only so that the registration runs
// at static initialisation.
const auto* const g_xvfb = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

// Pumps the default GLib main context without blocking and sleeps 1 ms whenever nothing was ready,
// until done holds or the limit passes; returning done() lets a success on the last check still
// count.
bool RunUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(20))
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < until) {
        if (!g_main_context_iteration(nullptr, FALSE))
            g_usleep(1000);
    }
    return done();
}

class Events final : public platform::BrowserEvents {
public:
    // A new navigation clears complete, so Load waits for its own document.
    void OnBeforeNavigate2(const std::string&) override { complete = false; }
    void OnNavigateComplete2(const std::string&) override { }
    void OnDocumentComplete(const std::string&) override { complete = true; }
    // failed stays set once set, and Load checks it after each load.
    void OnNavigateError(const std::string&, int) override { failed = true; }
    void OnRendererGone() override { failed = true; }
    bool complete = false;
    bool failed = false;
};

// A window with an 800 x 600 browser at its origin.
class WebKitPageTest : public ::testing::Test {
protected:
    // The browser's 800 x 600 rectangle sits inside a 1000 x 700 window, so the view sizes in the
    // expectations come from the browser and not from the window.
    void SetUp() override
    {
        m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_default_size(GTK_WINDOW(m_window), 1000, 700);
        GtkWidget* fixed = gtk_fixed_new();
        gtk_container_add(GTK_CONTAINER(m_window), fixed);
        auto context = platform::WebKitBrowser::NewContext(platform::SiteData::PerRun);
        browser = platform::WebKitBrowser::Create(GTK_FIXED(fixed), events, context.get());
        ASSERT_TRUE(browser);
        browser->SetRect({ 0, 0, 800, 600 });
        gtk_widget_show_all(m_window);
    }
    void TearDown() override
    {
        // The browser is released while its container still exists, before the window and its
        // fixed child are destroyed.
        browser.reset();
        gtk_widget_destroy(m_window);
    }

    void Load(const std::string& path)
    {
        // Cleared before navigating so an earlier page's completion is not taken for this one.
        events.complete = false;
        ASSERT_TRUE(browser->Navigate(path));
        ASSERT_TRUE(RunUntil([this] { return events.complete || events.failed; })) << "no document for " << path;
        ASSERT_FALSE(events.failed);
    }
    std::vector<double> Evaluate(const std::string& script)
    {
        bool answered = false;
        PageScript::Numbers result;
        browser->EvaluateNumbers(script, [&](PageScript::Numbers n) {
            answered = true;
            result = std::move(n);
        });
        EXPECT_TRUE(RunUntil([&] { return answered; }));
        // A failed or unanswered script gives an empty vector, which no expectation matches.
        return result.value_or(std::vector<double> {});
    }
    std::string WritePng(int width, int height)
    {
        // The size is in the file name, so each case loads a different path.
        const std::string path = (dir / ("image" + std::to_string(width) + "x" + std::to_string(height) + ".png")).string();
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 0.2, 0.6, 0.9);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_write_to_png(surface, path.c_str());
        cairo_surface_destroy(surface);
        return path;
    }
    std::string WritePage(const std::string& name, const std::string& html)
    {
        const std::string path = (dir / name).string();
        std::ofstream(path) << html;
        return path;
    }
    // Runs FitImage on the real page and pumps the loop until its callback reports.
    bool Fit(bool shrink, bool stretch)
    {
        bool called = false;
        bool result = false;
        FitImage(*browser, shrink, stretch, [&](bool ok) {
            called = true;
            result = ok;
        });
        EXPECT_TRUE(RunUntil([&] { return called; }));
        return result;
    }
    // The first image's box as [left, top, width, height], in the order the cases below list it.
    std::vector<double> ImageBox()
    {
        return Evaluate("(function(){var r=document.images[0].getBoundingClientRect();"
                        "return [r.left,r.top,r.width,r.height];})()");
    }

    testing::TempDir dir;
    Events events;
    std::unique_ptr<platform::WebKitBrowser> browser;

private:
    GtkWidget* m_window = nullptr;
};

TEST_F(WebKitPageTest, ImagesAreFittedOnBlack)
{
    struct Case {
        int width, height;
        bool shrink, stretch;
        std::vector<double> box;
    } const cases[] = {
        { 1600, 600, true, false, { 0, 150, 800, 300 } },
        { 1600, 600, false, false, { 0, 0, 1600, 600 } },
        { 400, 300, false, true, { 0, 0, 800, 600 } },
        { 400, 300, true, false, { 200, 150, 400, 300 } },
    };
    // The boxes are the same fits the plain tests compute for an 800 x 600 view.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " shrink " << c.shrink << " stretch " << c.stretch);
        Load(WritePng(c.width, c.height));
        EXPECT_TRUE(Fit(c.shrink, c.stretch));
        EXPECT_EQ(ImageBox(), c.box);
        // Answers 1 only if the body's computed background is black.
        EXPECT_EQ(Evaluate("(function(){var s=getComputedStyle(document.body).backgroundColor;"
                           "return [s=='rgb(0, 0, 0)'?1:0];})()"),
            std::vector<double> { 1 });
    }
}

TEST_F(WebKitPageTest, APageWithoutImageIsLeftAlone)
{
    Load(WritePage("text.html", "<!DOCTYPE html><p>No picture here</p>"));
    EXPECT_FALSE(Fit(true, true));
}

TEST_F(WebKitPageTest, TallPagesAreMeasuredAndScrolled)
{
    // An empty doctype loads the same page in quirks mode, so the scroller's measuring is run both
    // ways.
    for (const char* doctype : { "<!DOCTYPE html>", "" }) { // standards and quirks mode
        SCOPED_TRACE(*doctype ? "standards" : "quirks");
        Load(WritePage("tall.html", std::string(doctype) + "<body style='margin:0'><div style='height:3000px'>top</div></body>"));
        CPageScroller scroller(*browser, 10, kReverseDirection);
        scroller.ResetScrollInfo();
        scroller.GetScrollInfo();
        ASSERT_TRUE(RunUntil([&] { return scroller.Info().bDataSet == 1; }));
        EXPECT_EQ(scroller.Info().wndHeight, 600);
        EXPECT_EQ(scroller.Info().scrollHeight, 3000);
        EXPECT_EQ(scroller.Info().scrollTop, 0);

        auto command = [&](platform::WPARAM key, int32_t expectedTop) {
            scroller.OnScrollCommand(key, 1);
            // Each command remeasures asynchronously, so wait for that before reading scrollTop.
            EXPECT_TRUE(RunUntil([&] { return !scroller.Measuring(); }));
            EXPECT_EQ(scroller.Info().scrollTop, expectedTop) << "key " << key;
        };
        // In a 600 view, page down moves half the view, 300; End goes to 3000 - 600 = 2400; an
        // arrow moves by the step of 10, and the wheel's 120 moves up by 120.
        command(ScrollCommand::kPageDown, 300);
        command(ScrollCommand::kDown, 310);
        command(ScrollCommand::kUp, 300);
        command(ScrollCommand::kEnd, 2400);
        scroller.OnScrollCommand(ScrollCommand::kAutoStep, 0); // at the bottom: turns up
        EXPECT_TRUE(RunUntil([&] { return !scroller.Measuring(); }));
        EXPECT_EQ(scroller.Info().scrollTop, 2390);
        scroller.OnScrollCommand(ScrollCommand::kWheel, 120);
        EXPECT_TRUE(RunUntil([&] { return !scroller.Measuring(); }));
        EXPECT_EQ(scroller.Info().scrollTop, 2270);
        command(ScrollCommand::kHome, 0);
    }
}

// A page that fits its view costs no measurements: the page itself tells when it has grown.
TEST_F(WebKitPageTest, APageThatGrowsTellsTheScrollerWhichStartsScrolling)
{
    int told = 0;
    Load(WritePage("grows.html", "<!DOCTYPE html><body style='margin:0'><div id='d' style='height:100px'>short</div></body>"));
    CPageScroller scroller(*browser, 10, kReverseDirection);
    uint32_t period = 0;
    scroller.EnableAutoScroll(16, [&](uint32_t p) { period = p; });
    // The browser's notification feeds OnDocumentSizeChanged, which remeasures the page.
    ASSERT_TRUE(browser->WatchDocumentSize([&] {
        ++told;
        scroller.OnDocumentSizeChanged();
    })) << "the scroller was given a way to be told";
    scroller.ResetScrollInfo();
    scroller.GetScrollInfo();
    ASSERT_TRUE(RunUntil([&] { return scroller.Info().bDataSet == 1 && !scroller.Measuring(); }));
    // A 100-pixel page in a 600 view is measured as 600, the view's height, so it fits and no
    // timer runs.
    EXPECT_EQ(scroller.Info().scrollHeight, 600);
    EXPECT_EQ(period, 0u) << "no timer while the page fits";

    const int before = told;
    // Growing the div should bring a notification, a fresh measure of 3000 and the 16 ms period.
    Evaluate("(function(){document.getElementById('d').style.height='3000px';return [0];})()");
    ASSERT_TRUE(RunUntil([&] { return scroller.Info().scrollHeight == 3000; })) << "the growth was told and measured";
    EXPECT_GT(told, before);
    EXPECT_EQ(period, 16u);
}

} // namespace
} // namespace qor
