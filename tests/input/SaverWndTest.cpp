/*
 * Tests the screen saver window's input handling: the key table that turns each key into a posted
 * message, a browser open or a close, the browser command line and launcher, and a live CSaverWnd
 * built on DisplayFixture. The window tests create the window with a launcher that records each
 * argument vector in opened and a destroy callback that sets closed. They drive it through Send,
 * which also delivers posted messages, so actions a key queues take effect before the checks.
 * FakeGuard supplies a password rule whose answers a test sets, to show when input is acted on and
 * when a close is refused.
 */
#include "saver/input/BrowserLaunch.h"
#include "saver/input/SaverKeys.h"
#include "saver/input/SaverWnd.h"
#include "tests/display/DisplayFixture.h"

#include <gmock/gmock.h>

namespace qor::testing {
namespace {

using namespace platform;
using ::testing::ElementsAre;

// Each key is checked against the whole action it yields. Home through Page Down post the key's
// own virtual-key code with a second value of 1, and Delete posts the same code as Scroll Lock.
// Only Home sets the fifth field, and F9 and Tab share one action. The other keys here, a letter,
// F1, Return and the zero code, give Close.
TEST(SaverKeysTest, TheKeyTable)
{
    using Kind = SaverKeyAction::Kind;
    struct Case {
        uint32_t key;
        SaverKeyAction action;
    };
    const Case cases[] = {
        { VK_F9, { Kind::Post, WM_TIMER, 99, 0 } },
        { VK_TAB, { Kind::Post, WM_TIMER, 99, 0 } },
        { VK_BACK, { Kind::Post, WM_TIMER, 100, 0 } },
        { VK_F5, { Kind::Post, WM_TIMER, 6, 0 } },
        { VK_F6, { Kind::Post, WM_USER + 66, 1, 0 } },
        { VK_F11, { Kind::Post, WM_TIMER, 66, 0 } },
        { VK_F12, { Kind::Post, WM_TIMER, 98, 0 } },
        { VK_HOME, { Kind::Post, WM_USER + 66, 0x24, 1, true } },
        { VK_END, { Kind::Post, WM_USER + 66, 0x23, 1 } },
        { VK_LEFT, { Kind::Post, WM_USER + 66, 0x25, 1 } },
        { VK_UP, { Kind::Post, WM_USER + 66, 0x26, 1 } },
        { VK_RIGHT, { Kind::Post, WM_USER + 66, 0x27, 1 } },
        { VK_DOWN, { Kind::Post, WM_USER + 66, 0x28, 1 } },
        { VK_PRIOR, { Kind::Post, WM_USER + 66, 0x21, 1 } },
        { VK_NEXT, { Kind::Post, WM_USER + 66, 0x22, 1 } },
        { VK_SCROLL, { Kind::Post, WM_USER + 66, 0x91, 1 } },
        { VK_DELETE, { Kind::Post, WM_USER + 66, 0x91, 1 } },
        { VK_F2, { Kind::Post, WM_USER + 79, 0, 0 } },
        { VK_SPACE, { Kind::OpenInBrowser } },
        { VK_ESCAPE, { Kind::Close } },
        { 'A', { Kind::Close } },
        { VK_F1, { Kind::Close } },
        { VK_RETURN, { Kind::Close } },
        { 0, { Kind::Close } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SaverKeyActionFor(c.key), c.action) << std::hex << c.key;
}

// The handler's %u is replaced by the address inside its own element, as --url=%u shows, or the
// address is appended as a new element when there is no token. The address is never split or
// expanded again, so an address that is itself %u stays literal, and an empty handler gives an
// empty vector.
TEST(BrowserCommandLineTest, TheAddressIsAlwaysOneArgument)
{
    struct Case {
        std::vector<std::string> handler;
        std::string address;
        std::vector<std::string> argv;
    };
    // Spaces, quotes, a semicolon, $HOME and backticks would all change the command if a shell
    // read it; the expected vectors keep the string whole as one element.
    const std::string nasty = "http://127.0.0.1/a b.html?q=\"x\";rm -rf $HOME`id`";
    const Case cases[] = {
        { { "/usr/bin/web", "%u" }, nasty, { "/usr/bin/web", nasty } },
        { { "/usr/bin/web", "--new-window" }, nasty, { "/usr/bin/web", "--new-window", nasty } },
        { { "/usr/bin/web", "--url=%u", "--x" }, "http://h/p", { "/usr/bin/web", "--url=http://h/p", "--x" } },
        { { "/usr/bin/web", "%u" }, "%u", { "/usr/bin/web", "%u" } },
        { {}, "http://h/p", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(BrowserCommandLine(c.handler, c.address), c.argv);
}

// LaunchWMIBrowser returns 1 when the start succeeds and 0 when it fails or the handler is empty,
// and the space in the address survives substitution. GetBrowserPath yields the handler's first
// element, or an empty string for an empty handler.
TEST(LaunchWMIBrowserTest, StartsTheHandlerDetachedAndReportsTheOutcome)
{
    std::vector<std::vector<std::string>> started;
    BrowserLauncher launcher { [] { return std::vector<std::string> { "/usr/bin/web", "%u" }; },
        [&](const std::vector<std::string>& argv) {
            started.push_back(argv);
            return StartResult { true, 0, 1 };
        } };
    EXPECT_EQ(LaunchWMIBrowser("http://h/a b", launcher), 1);
    EXPECT_THAT(started, ElementsAre(ElementsAre("/usr/bin/web", "http://h/a b")));
    EXPECT_EQ(GetBrowserPath(launcher), "/usr/bin/web");

    // The launcher's functions are replaced in place, and each later call uses the replacement, so
    // one launcher shows both failure paths.
    launcher.start = [](const std::vector<std::string>&) { return StartResult { false, 2, 0 }; };
    EXPECT_EQ(LaunchWMIBrowser("http://h/", launcher), 0);
    launcher.handlerCommand = [] { return std::vector<std::string>(); };
    EXPECT_EQ(LaunchWMIBrowser("http://h/", launcher), 0);
    EXPECT_EQ(GetBrowserPath(launcher), "");
}

// A password rule that can refuse the close, as the old family's dialog does.
class FakeGuard final : public CCloseGuard {
public:
    bool OnWin9x() const override { return win9x; }
    bool PasswordVerified() const override { return verified; }
    bool CheckingPassword() const override { return checking; }
    bool VerifyPassword() override
    {
        // asked counts how many close attempts reached the password check.
        ++asked;
        return allow;
    }
    intptr_t OnPasswordRequest() override { return 0; }
    // With these defaults the guard reports no verified password and no dialog up, and it refuses
    // a close until allow is set.
    bool win9x = true, verified = false, checking = false, allow = false;
    int asked = 0;
};

class SaverWndTest : public DisplayFixture {
protected:
    // The three-entry list with its middle entry unchecked gives the step keys an entry to skip;
    // every test starts at index 0.
    void SetUp() override
    {
        SetText("ClipList", kThreeEntriesMiddleUnchecked);
        SetText("CurrentIndex", "<<0>>");
        SetInt("Change", 0);
    }
    // Replaces any earlier window, so a test may call it again for a fresh one; the guard may be
    // null.
    CSaverWnd& Create(CCloseGuard* guard = nullptr)
    {
        // Every browser start is recorded in opened and reported as a success, so no real browser
        // runs.
        BrowserLauncher launcher { [] { return std::vector<std::string> { "/usr/bin/web", "%u" }; },
            [this](const std::vector<std::string>& argv) {
                opened.push_back(argv);
                return StartResult { true, 0, 1 };
            } };
        wnd = std::make_unique<CSaverWnd>(context, launcher, guard);
        EXPECT_TRUE(wnd->Create());
        // The callback is set after Create succeeds; closed turning true is how every test sees
        // that the saver ended.
        wnd->SetOnDestroyed([this] { closed = true; });
        return *wnd;
    }
    // Sends synchronously, then delivers what the handler posted, because key actions of kind Post
    // only act in that second step.
    void Send(uint32_t message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        windows.window->Send(message, wParam, lParam);
        loop.DeliverPosted();
    }
    std::unique_ptr<CSaverWnd> wnd;
    std::vector<std::vector<std::string>> opened;
    bool closed = false;
};

TEST_F(SaverWndTest, TheWindowIsTitledForTheSingleInstanceProbe)
{
    Create();
    // The window must carry this exact title, which the single-instance check looks for by name.
    EXPECT_TRUE(windows.titles.count("Qorvane SS"));
}

TEST_F(SaverWndTest, StepKeysChangePagesWithoutEnding)
{
    Create();
    // Every key here maps to a Post action in the key table, so none of them may close the window.
    for (uint32_t key : { VK_F9, VK_TAB, VK_TAB, VK_BACK, VK_F12, VK_F11, VK_DOWN, VK_SCROLL, VK_DELETE, VK_F6 })
        Send(WM_KEYDOWN, key);
    EXPECT_FALSE(closed);
    EXPECT_EQ(StoredCurrentIndex(), "<<0>>"); // F9, Tab, Tab: 2, 0, 2; Backspace: back to 0
    EXPECT_EQ(Navigations().size(), 6u);     // the first page, four steps and the reload
}

TEST_F(SaverWndTest, HomeBeepsAndScrolls)
{
    Create();
    Send(WM_KEYDOWN, VK_HOME);
    // Home beeps once, matching the one key-table entry with its fifth field set, and leaves the
    // saver running.
    EXPECT_EQ(windows.window->beeps, 1);
    EXPECT_FALSE(closed);
}

TEST_F(SaverWndTest, OtherInputEndsTheScreenSaver)
{
    struct Case {
        uint32_t message;
        WPARAM wParam;
    };
    // Escape, a letter, Alt combinations and each mouse button all end the saver.
    const Case cases[] = {
        { WM_KEYDOWN, VK_ESCAPE },
        { WM_KEYDOWN, 'Q' },
        { WM_SYSKEYDOWN, VK_TAB },
        { WM_SYSKEYDOWN, VK_MENU },
        { WM_LBUTTONDOWN, 0 },
        { WM_RBUTTONDOWN, 0 },
        { WM_MBUTTONDOWN, 0 },
    };
    // Each case gets a fresh window, because the first close would end the rest.
    for (const Case& c : cases) {
        closed = false;
        Create();
        Send(c.message, c.wParam);
        EXPECT_TRUE(closed) << std::hex << c.message << " " << c.wParam;
    }
}

TEST_F(SaverWndTest, TheMouseEndsItAfterTwoPixelsFromWhereItFirstMoved)
{
    Create();
    // The first move sets the origin at (100,100). Moves of one pixel along a single axis keep the
    // saver, while (101,101), one pixel on each axis, ends it.
    windows.cursor = { 100, 100 };
    Send(WM_MOUSEMOVE);
    windows.cursor = { 101, 100 };
    Send(WM_MOUSEMOVE);
    windows.cursor = { 100, 99 };
    Send(WM_MOUSEMOVE);
    EXPECT_FALSE(closed);
    windows.cursor = { 101, 101 };
    Send(WM_MOUSEMOVE);
    EXPECT_TRUE(closed);
}

TEST_F(SaverWndTest, IgnoreMouseKeepsMovementButNotButtons)
{
    // With IgnoreMouse set, moves across 450 pixels and a wheel turn are ignored, yet a button
    // still closes.
    SetInt("IgnoreMouse", 1);
    Create();
    for (int x = 0; x < 500; x += 50) {
        windows.cursor = { x, x };
        Send(WM_MOUSEMOVE);
    }
    // The wheel delta of -120 goes in the high word of wParam, as Windows packs it.
    Send(WM_MOUSEWHEEL, WPARAM(uint16_t(-120)) << 16);
    EXPECT_FALSE(closed);
    Send(WM_LBUTTONDOWN);
    EXPECT_TRUE(closed);
}

TEST_F(SaverWndTest, LosingTheFocusEndsItUnlessToTheRestartingInstance)
{
    // WM_ACTIVATEAPP carries the other thread's id in lParam. Losing focus to restartThreadId is
    // tolerated, and activation does not close. Losing focus to any other thread ends the saver.
    context.restartThreadId = 555;
    Create();
    Send(WM_ACTIVATEAPP, 0, 555);
    Send(WM_ACTIVATEAPP, 1, 999);
    EXPECT_FALSE(closed);
    Send(WM_ACTIVATEAPP, 0, 999);
    EXPECT_TRUE(closed);
}

TEST_F(SaverWndTest, SpaceOpensThePageOnShowThenEnds)
{
    // The address has spaces, quotes and a semicolon; it must reach the browser unchanged, as one
    // argument.
    SetText("ClipList", "QORSSL3.00|<<0>>|Odd|http://127.0.0.1/a b.html?x=\"1\";y|1|");
    Create();
    // Space opens the current entry's address through the launcher, then closes the window.
    Send(WM_KEYDOWN, VK_SPACE);
    EXPECT_THAT(opened, ElementsAre(ElementsAre("/usr/bin/web", "http://127.0.0.1/a b.html?x=\"1\";y")));
    EXPECT_TRUE(closed);
}

TEST_F(SaverWndTest, F2RestartsAsANewProcess)
{
    Create();
    Send(WM_KEYDOWN, VK_F2);
    // F2 starts the program anew with /f and one argument; the window is checked closed only after
    // five ticks.
    EXPECT_THAT(started, ElementsAre(ElementsAre("/opt/qorvane/Qorvane", "/f", "777")));
    Tick(5);
    EXPECT_TRUE(closed);
}

TEST_F(SaverWndTest, APasswordThatIsRefusedKeepsTheScreenSaver)
{
    FakeGuard guard;
    Create(&guard);
    // The refused check counts one request and leaves the window open.
    Send(WM_KEYDOWN, VK_ESCAPE);
    EXPECT_EQ(guard.asked, 1);
    EXPECT_FALSE(closed);
    guard.checking = true; // while the dialog is up, input is not interpreted
    Send(WM_KEYDOWN, VK_TAB);
    // Only the first page's navigation is recorded: the Tab was ignored while checking was set.
    EXPECT_EQ(Navigations().size(), 1u);
    guard.checking = false;
    guard.allow = true;
    // With allow set, the next closing input passes the check and closes.
    Send(WM_LBUTTONDOWN);
    EXPECT_TRUE(closed);
}

TEST_F(SaverWndTest, AfterTheCloseIsAllowedInputIsNotInterpreted)
{
    FakeGuard guard;
    // With verified set, the window acts on neither the step key nor Escape.
    guard.verified = true;
    Create(&guard);
    Send(WM_KEYDOWN, VK_TAB);
    Send(WM_KEYDOWN, VK_ESCAPE);
    EXPECT_EQ(Navigations().size(), 1u);
    EXPECT_FALSE(closed);
}

} // namespace
} // namespace qor::testing
