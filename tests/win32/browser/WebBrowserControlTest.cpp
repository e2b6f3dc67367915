/*
 * Tests WebBrowserControl, which hosts two browser controls in child windows of a display window:
 * a hidden one registered as a browser that receives pop-ups, and the visible one that shows
 * pages. Most tests give it a factory over two FakeWebBrowser objects and then read back what it
 * did to them. This covers the site, in-place activation, window text and size, event connection,
 * navigation, scripts, placement, and teardown on destruction or after a failed creation. One test
 * checks how a location becomes an address. Two more run against the system's own control where
 * one exists, including the browser-emulation value it writes for the running program.
 */
#include "platform/win32/browser/WebBrowserControl.h"

#include "platform/win32/browser/BrowserEmulation.h"
#include "platform/win32/ModuleFile.h"
#include "platform/win32/WideText.h"
#include "tests/fakes/FakeWebBrowser.h"
#include "tests/win32/MessagePump.h"

#include <exdispid.h>
#include <gtest/gtest.h>
#include <winsock2.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>

namespace qor::platform::win32 {
namespace {

using fakes::EventArguments;
using fakes::FakeDocument;
using fakes::FakeScriptObject;
using fakes::FakeWebBrowser;
using fakes::RecordingBrowserEvents;

std::wstring WindowText(HWND window)
{
    // Titles longer than 127 characters are cut off by GetWindowTextW.
    wchar_t text[128] = {};
    GetWindowTextW(window, text, 128);
    return text;
}

class WebBrowserControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The parent is visible because IsWindowVisible reports a child as hidden whenever its
        // parent is.
        m_parent = CreateWindowExW(0, L"STATIC", L"display", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, nullptr,
            nullptr, nullptr, nullptr);
        ASSERT_NE(m_parent, nullptr);
    }
    void TearDown() override
    {
        // The control goes before its parent window, so its teardown sees a live parent. The
        // reverse order has a test of its own.
        m_control.reset();
        DestroyWindow(m_parent);
    }

    // Controls are made in this order: the hidden one for pop-ups, then the display's.
    BrowserObjectFactory Factory()
    {
        return [this]() -> ComPtr<IUnknown> {
            // The factory hands out slot 0 and then slot 1, so the first call gets the pop-up fake
            // and the second the display fake. A third call, or an empty slot, gives nothing, and
            // this makes creation fail.
            if (m_made >= 2 || !m_fakes[m_made])
                return {};
            // The cast goes through IOleObject to pick one IUnknown path, since the fake
            // implements several interfaces that each derive from IUnknown.
            return ComPtr<IUnknown>(static_cast<IOleObject*>(m_fakes[m_made++].get()));
        };
    }
    FakeWebBrowser& Popups() { return *m_fakes[0]; }
    FakeWebBrowser& Display() { return *m_fakes[1]; }

    bool Create()
    {
        // Create gives null when creation fails at any step.
        m_control = WebBrowserControl::Create(m_parent, m_events, Factory());
        return m_control != nullptr;
    }

    HWND m_parent = nullptr;
    ComPtr<FakeWebBrowser> m_fakes[2] = { FakeWebBrowser::New(), FakeWebBrowser::New() };
    // How many fakes the factory has handed out so far, which is also the next slot it will use.
    size_t m_made = 0;
    RecordingBrowserEvents m_events;
    std::unique_ptr<WebBrowserControl> m_control;
};

TEST_F(WebBrowserControlTest, TheDisplaysControlIsActiveInPlaceInAChildWindowWithTheHostsAnswers)
{
    ASSERT_TRUE(Create());
    FakeWebBrowser& display = Display();
    ASSERT_TRUE(display.site);
    EXPECT_TRUE(display.site.As<IDocHostUIHandler>());
    EXPECT_TRUE(display.site.As<IDocHostShowUI>());
    // The display's control is asked for in-place activation once, with no other verb.
    EXPECT_EQ(display.verbs, std::vector<LONG> { OLEIVERB_INPLACEACTIVATE });
    ASSERT_NE(display.activatedIn, nullptr);
    EXPECT_EQ(GetParent(display.activatedIn), m_parent);
    EXPECT_TRUE(IsWindowVisible(display.activatedIn));
    EXPECT_EQ(WindowText(display.activatedIn), L"Qorvane Screen Saver Control");
    // The control's first object rectangle is 600 by 550, not the parent's 1024 by 768.
    EXPECT_EQ(display.objectRect.right - display.objectRect.left, 600);
    EXPECT_EQ(display.objectRect.bottom - display.objectRect.top, 550);
    EXPECT_TRUE(display.silent);
    // Only the pop-up browser is registered as a browser, and the display is not.
    EXPECT_FALSE(display.registeredAsBrowser);
    EXPECT_EQ(display.advised, 1);

    IDispatch* external = nullptr;
    ASSERT_EQ(display.site.As<IDocHostUIHandler>()->GetExternal(&external), S_OK);
    LPOLESTR names[] = { const_cast<LPOLESTR>(L"xxyyzz") };
    DISPID id = 0;
    // The external object reached through the display's site is an ExternalDispatch: it knows the
    // name xxyyzz.
    EXPECT_EQ(external->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
    external->Release();
}

TEST_F(WebBrowserControlTest, PopUpsLandInAHiddenRegisteredBrowserAndItsOwnPopUpsAreRefused)
{
    ASSERT_TRUE(Create());
    FakeWebBrowser& popups = Popups();
    EXPECT_TRUE(popups.registeredAsBrowser);
    EXPECT_TRUE(popups.silent);
    ASSERT_NE(popups.activatedIn, nullptr);
    // Hidden, but still a child of the display window.
    EXPECT_FALSE(IsWindowVisible(popups.activatedIn));
    EXPECT_EQ(GetParent(popups.activatedIn), m_parent);

    EventArguments fromPage;
    fromPage.ObjectOut().Flag();
    ASSERT_EQ(Display().Fire(DISPID_NEWWINDOW2, fromPage.Params()), S_OK);
    // A pop-up from the page gets the pop-up browser's IWebBrowser2 as its new window and is not
    // cancelled.
    EXPECT_EQ(fromPage.objectOut, static_cast<IDispatch*>(static_cast<IWebBrowser2*>(&popups)));
    EXPECT_EQ(fromPage.flag, VARIANT_FALSE);

    EventArguments fromPopUp;
    fromPopUp.ObjectOut().Flag();
    ASSERT_EQ(popups.Fire(DISPID_NEWWINDOW2, fromPopUp.Params()), S_OK);
    EXPECT_EQ(fromPopUp.objectOut, nullptr);
    // Pop-ups opened by the pop-up browser itself are cancelled.
    EXPECT_EQ(fromPopUp.flag, VARIANT_TRUE);
}

TEST_F(WebBrowserControlTest, EverythingIsUndoneAndReleasedWhenTheControlGoes)
{
    ASSERT_TRUE(Create());
    // The window handles are kept before the control goes, so IsWindow can show afterwards that
    // they were destroyed.
    HWND windows[] = { Popups().activatedIn, Display().activatedIn };
    m_control.reset();
    for (FakeWebBrowser* fake : { &Popups(), &Display() }) {
        EXPECT_EQ(fake->unadvised, 1);
        EXPECT_TRUE(fake->deactivated);
        EXPECT_TRUE(fake->closed);
        EXPECT_FALSE(fake->site);
        // No reference from outside is left on either fake.
        EXPECT_EQ(fake->ForeignReferences(), 0u);
    }
    for (HWND window : windows)
        EXPECT_FALSE(IsWindow(window));
}

TEST_F(WebBrowserControlTest, ADisplayWindowThatGoesFirstLeavesTheControlsToBeReleasedCleanly)
{
    ASSERT_TRUE(Create());
    // Destroying the parent also destroys the children, so the calls below act on windows that are
    // gone. Destruction must still unadvise, close and release both controls.
    DestroyWindow(m_parent);
    m_control->SetRect(PixelRect { 0, 0, 10, 10 });
    m_control->SetVisible(false);
    m_control.reset();
    for (FakeWebBrowser* fake : { &Popups(), &Display() }) {
        EXPECT_EQ(fake->unadvised, 1);
        EXPECT_TRUE(fake->closed);
        EXPECT_EQ(fake->ForeignReferences(), 0u);
    }
}

TEST_F(WebBrowserControlTest, ACreationThatFailsHalfWayLeavesNothingBehind)
{
    struct Case {
        const char* what;
        std::function<void(FakeWebBrowser&)> breakIt;
    };
    const Case cases[] = {
        { "no events", [](FakeWebBrowser& fake) { fake.connectable = false; } },
        { "no activation", [](FakeWebBrowser& fake) { fake.activateResult = E_FAIL; } },
    };
    for (const Case& c : cases) {
        // Fresh fakes for each case, since a failed attempt may already have changed the previous
        // ones.
        m_fakes[0] = FakeWebBrowser::New();
        m_fakes[1] = FakeWebBrowser::New();
        m_made = 0;
        // Only the display is broken. The pop-up browser, made first, must be released as well.
        c.breakIt(Display());
        EXPECT_FALSE(Create()) << c.what;
        EXPECT_EQ(Display().ForeignReferences(), 0u) << c.what;
        EXPECT_EQ(Popups().ForeignReferences(), 0u) << c.what;
        // No event sink remains connected to the display.
        EXPECT_FALSE(Display().sink) << c.what;
    }
    // With an empty first slot, the factory's first call gives nothing, so no control is made at
    // all.
    m_fakes[0] = ComPtr<FakeWebBrowser>();
    m_made = 0;
    EXPECT_FALSE(Create()) << "no control at all";
    // A failed creation leaves no child window behind.
    EXPECT_EQ(GetWindow(m_parent, GW_CHILD), nullptr);
}

TEST_F(WebBrowserControlTest, WithoutTheHiddenBrowserPagesStillShowAndPopUpsAreCancelled)
{
    // The pop-up browser cannot connect to events. Creation still succeeds, but it drops that
    // browser, and the display then cancels pop-ups.
    m_fakes[0]->connectable = false;
    ASSERT_TRUE(Create());
    EXPECT_EQ(Popups().ForeignReferences(), 0u);
    EventArguments fromPage;
    fromPage.ObjectOut().Flag();
    Display().Fire(DISPID_NEWWINDOW2, fromPage.Params());
    EXPECT_EQ(fromPage.objectOut, nullptr);
    EXPECT_EQ(fromPage.flag, VARIANT_TRUE);
}

TEST_F(WebBrowserControlTest, NavigationsGoToTheDisplaysControlWithNoOptionalArguments)
{
    ASSERT_TRUE(Create());
    EXPECT_TRUE(m_control->Navigate("http://127.0.0.1:8080/a.htm?0123456789AB"));
    // An empty location navigates to about:blank.
    EXPECT_TRUE(m_control->Navigate(""));
    Display().navigateResult = E_FAIL;
    // A failing Navigate call gives false, yet the fake still records the address it was asked
    // for.
    EXPECT_FALSE(m_control->Navigate("http://127.0.0.1/b.htm"));
    EXPECT_EQ(Display().navigations,
        (std::vector<std::wstring> { L"http://127.0.0.1:8080/a.htm?0123456789AB", L"about:blank",
            L"http://127.0.0.1/b.htm" }));
    // Every optional argument of the navigation is passed empty.
    EXPECT_TRUE(Display().optionalArgumentsEmpty);
    EXPECT_TRUE(Popups().navigations.empty());
}

TEST_F(WebBrowserControlTest, AnErrorHandlerThatNavigatesKeepsTheControlsErrorPageAway)
{
    ASSERT_TRUE(Create());
    // The error callback navigates the display while the error event is still being handled.
    m_events.onError = [this] { m_control->Navigate("file:///C:/error.htm"); };
    EventArguments error;
    // The arguments are browser, address, frame name, status and cancel flag. The status is passed
    // through as given.
    error.Object(static_cast<IWebBrowser2*>(&Display())).Text(L"http://127.0.0.1:1/").Text(L"").Integer(-2146697211)
        .Flag();
    ASSERT_EQ(Display().Fire(DISPID_NAVIGATEERROR, error.Params()), S_OK);
    // The status is reported as a signed decimal number.
    EXPECT_EQ(m_events.lines, std::vector<std::string> { "error http://127.0.0.1:1/ -2146697211" });
    // Because the callback navigated, cancel is set so the control's own error page stays away.
    EXPECT_EQ(error.flag, VARIANT_TRUE);
}

TEST_F(WebBrowserControlTest, ScriptsRunInTheDisplayedDocument)
{
    ASSERT_TRUE(Create());
    std::optional<PageScript::Numbers> answer;
    // The callback runs before EvaluateNumbers returns. With no document it is given an empty
    // Numbers.
    m_control->EvaluateNumbers("[1]", [&](PageScript::Numbers numbers) { answer = std::move(numbers); });
    ASSERT_TRUE(answer) << "the answer comes at once";
    EXPECT_FALSE(*answer) << "no document yet";

    auto engine = FakeScriptObject::New();
    VARIANT array;
    VariantInit(&array);
    V_VT(&array) = VT_DISPATCH;
    V_DISPATCH(&array) = FakeScriptObject::Array({ FakeScriptObject::Number(600), FakeScriptObject::Number(550) })
                             .Detach();
    engine->Set(L"eval", array);
    auto document = FakeDocument::New(engine.get());
    // Once the display has a document, the next evaluation runs in its engine.
    Display().document = ComPtr<IDispatch>(document.get());
    answer.reset();
    m_control->EvaluateNumbers("[innerWidth,innerHeight]", [&](PageScript::Numbers numbers) { answer = numbers; });
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ(**answer, (std::vector<double> { 600, 550 }));
    EXPECT_EQ(engine->scripts, std::vector<std::wstring> { L"[innerWidth,innerHeight]" });
}

TEST_F(WebBrowserControlTest, PlacementVisibilityAndBusyAreTheDisplayControls)
{
    ASSERT_TRUE(Create());
    HWND window = Display().activatedIn;
    // The rectangle is in the parent's client coordinates. The window is placed exactly there,
    // while the control's object rectangle starts at the window's origin: 768 - 256 = 512 wide and
    // 576 - 192 = 384 high.
    m_control->SetRect(PixelRect { 256, 192, 768, 576 });
    RECT placed {};
    GetWindowRect(window, &placed);
    // Converts the window's screen rectangle into the parent's client coordinates.
    MapWindowPoints(nullptr, m_parent, reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed.left, 256);
    EXPECT_EQ(placed.top, 192);
    EXPECT_EQ(placed.right, 768);
    EXPECT_EQ(placed.bottom, 576);
    EXPECT_EQ(Display().objectRect.right, 512);
    EXPECT_EQ(Display().objectRect.bottom, 384);

    m_control->SetVisible(false);
    EXPECT_FALSE(IsWindowVisible(window));
    m_control->SetVisible(true);
    EXPECT_TRUE(IsWindowVisible(window));

    EXPECT_FALSE(m_control->Busy());
    // Busy follows the display control's busy property.
    Display().busy = VARIANT_TRUE;
    EXPECT_TRUE(m_control->Busy());
}

TEST(WebBrowserControlAddressTest, APathFollowedByAQueryBecomesAFileAddressThatKeepsIt)
{
    const std::filesystem::path existing = ExecutableFileName();
    struct Case {
        std::string location;
        std::wstring address;
    };
    // An empty location becomes about:blank, and addresses with a scheme are kept. A plain path
    // stays as it is. A path followed by a query becomes a file address with forward slashes and
    // spaces written as %20, and it keeps the query. The running program's own path is kept
    // unchanged.
    const Case cases[] = {
        { "", L"about:blank" },
        { "http://127.0.0.1/p.htm?nocache", L"http://127.0.0.1/p.htm?nocache" },
        { "file:///C:/pages/clock.htm?x", L"file:///C:/pages/clock.htm?x" },
        { "C:\\pages\\clock.htm", L"C:\\pages\\clock.htm" },
        { "C:\\pages\\clock.htm?0123456789AB", L"file:///C:/pages/clock.htm?0123456789AB" },
        { "C:\\pages\\a b.htm?x", L"file:///C:/pages/a%20b.htm?x" },
        { Utf8FromWide(existing.wstring()), existing.wstring() },
    };
    for (const Case& c : cases)
        EXPECT_EQ(WebBrowserControl::AddressForLocation(c.location), c.address) << c.location;
}

// A port on 127.0.0.1 that nothing listens on: one the system gave out and took back.
int ClosedPort()
{
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return 0;
    SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof address;
    int port = 0;
    if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    closesocket(probe);
    WSACleanup();
    return port;
}

// Events from the system's control come in through window messages, so the test pumps them until
// the condition holds.
bool PumpUntil(const std::function<bool()>& done) { return qor::testing::PumpMessagesUntil(done); }

BOOL CALLBACK AddClass(HWND window, LPARAM list)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    // The LPARAM carries the vector that the class names are collected into.
    reinterpret_cast<std::vector<std::wstring>*>(list)->push_back(name);
    return TRUE;
}

std::vector<std::wstring> ChildClasses(HWND parent)
{
    std::vector<std::wstring> classes;
    // EnumChildWindows visits every descendant, not only direct children, so both the host windows
    // and the control windows inside them are counted.
    EnumChildWindows(parent, &AddClass, reinterpret_cast<LPARAM>(&classes));
    return classes;
}

// The system's control, as far as this system has one. Wine here has its control without an
// engine for pages: it is hosted in place and reports its navigations, which all fail.
TEST(WebBrowserControlSystemTest, TheSystemsControlIsHostedInPlaceAndReportsAFailedNavigation)
{
    HWND parent = CreateWindowExW(0, L"STATIC", L"display", WS_POPUP, 0, 0, 1024, 768, nullptr, nullptr, nullptr,
        nullptr);
    ASSERT_NE(parent, nullptr);
    RecordingBrowserEvents events;
    std::unique_ptr<BrowserControl> control = CreateWebBrowserControl(parent, events, SiteData::PerRun);
    // With no control on this system, the test first checks that nothing was left behind and then
    // skips.
    if (!control) {
        std::cout << "[          ] this system has no WebBrowser control\n";
        EXPECT_TRUE(ChildClasses(parent).empty());
        DestroyWindow(parent);
        GTEST_SKIP();
    }
    std::vector<std::wstring> classes = ChildClasses(parent);
    // Each host window holds the control's own window.
    EXPECT_EQ(std::count(classes.begin(), classes.end(), L"QorvaneBrowserHost"), 2);
    EXPECT_EQ(std::count(classes.begin(), classes.end(), L"Shell Embedding"), 2);

    const int port = ClosedPort();
    ASSERT_NE(port, 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/page.htm";
    EXPECT_TRUE(control->Navigate(url));
    // Waits for two lines, the before-navigation line and the error.
    EXPECT_TRUE(PumpUntil([&] { return events.lines.size() >= 2; }));
    ASSERT_GE(events.lines.size(), 2u);
    EXPECT_EQ(events.lines[0], "before " + url);
    // rfind from position 0 tests for a prefix, so only the start of the line is fixed and any
    // status code after the address is accepted.
    EXPECT_EQ(events.lines[1].rfind("error " + url + " ", 0), 0u) << events.lines[1];
    EXPECT_FALSE(control->Busy());

    control.reset();
    // Destroying the control removes all of its windows.
    EXPECT_TRUE(ChildClasses(parent).empty());
    DestroyWindow(parent);
}

TEST(WebBrowserControlSystemTest, CreatingTheControlAsksForTheModernDocumentModeForThisProgram)
{
    HWND parent = CreateWindowExW(0, L"STATIC", L"display", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr,
        nullptr);
    ASSERT_NE(parent, nullptr);
    RecordingBrowserEvents events;
    // The control is made and dropped at once, and only the value written to the registry is
    // checked.
    CreateWebBrowserControl(parent, events, SiteData::Kept).reset();
    DestroyWindow(parent);

    // The value name is the running program's file name without its directory.
    const std::wstring program = std::filesystem::path(ExecutableFileName()).filename().wstring();
    const std::wstring key = WideFromUtf8(kBrowserEmulationKey);
    DWORD value = 0;
    DWORD size = sizeof value;
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, key.c_str(), program.c_str(), RRF_RT_REG_DWORD, nullptr, &value, &size),
        ERROR_SUCCESS);
    EXPECT_EQ(value, kModernDocumentMode);
}

} // namespace
} // namespace qor::platform::win32
