/*
 * Drives a BrowserEventSink straight through IDispatch::Invoke with argument lists built by
 * fakes::EventArguments, the way the browser control fires its events. The fixture builds the sink
 * over a RecordingBrowserEvents that keeps one text line per reported event, a FakeHost that
 * supplies the new-window target and a navigation count, and a fake control whose IWebBrowser2
 * pointer marks the top-level document. The tests check that only top-level events are reported,
 * with their address turned into UTF-8. They also check how NewWindow2 is answered or cancelled,
 * that NavigateError's cancel flag follows whether the error handler navigated, and that a
 * detached sink or odd arguments do no harm.
 */
#include "platform/win32/browser/BrowserEventSink.h"

#include "tests/fakes/FakeWebBrowser.h"

#include <exdispid.h>
#include <gtest/gtest.h>

namespace qor::platform::win32 {
namespace {

using fakes::EventArguments;
using fakes::FakeWebBrowser;
using fakes::RecordingBrowserEvents;

// The sink gets target back each time a new window is asked for, and an empty target means there
// is no hidden browser. The error test raises navigations from inside the error callback to show
// that a navigation happened during it.
struct FakeHost final : BrowserEventSink::Host {
    ComPtr<IDispatch> target;
    uint64_t navigations = 0;
    ComPtr<IDispatch> NewWindowTarget() override { return target; }
    uint64_t NavigationCount() const override { return navigations; }
};

class BrowserEventSinkTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The sink is handed the control's IUnknown, and the frame test shows it uses this to tell
        // the top-level document's events from those of frames.
        m_sink = ComPtr<BrowserEventSink>::Adopt(
            BrowserEventSink::New(&m_events, &m_host, m_control.As<IUnknown>().get()));
    }

    HRESULT Fire(DISPID id, EventArguments& arguments)
    {
        // Calls the sink as the control would: as a method, with no result and no exception info.
        // The HRESULT returned is what the control would see.
        return m_sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &arguments.Params(), nullptr,
            nullptr, nullptr);
    }

    // The top-level document's object as events carry it: the control's automation interface.
    IDispatch* TopLevel() { return static_cast<IWebBrowser2*>(m_control.get()); }

    ComPtr<FakeWebBrowser> m_control = FakeWebBrowser::New();
    // A second fake control whose pointer plays the part of a frame inside the page.
    ComPtr<FakeWebBrowser> m_frame = FakeWebBrowser::New();
    RecordingBrowserEvents m_events;
    FakeHost m_host;
    // Declared last, so it is destroyed first, before the recorder and host whose addresses it was
    // given.
    ComPtr<BrowserEventSink> m_sink;
};

// The arguments each event carries, in the control's own order, for `browser`'s document.
void Arguments(DISPID id, IDispatch* browser, EventArguments& a)
{
    // Every event starts with the browser object and the address. The address holds an é, so the
    // UTF-8 conversion shows in the reported line.
    a.Object(browser).Text(L"http://127.0.0.1/p\u00e9.htm");
    switch (id) {
    case DISPID_BEFORENAVIGATE2:
        // Five more arguments, with an empty one among them, and the cancel flag last, as
        // BeforeNavigate2 arrives from the control.
        a.Integer(0).Text(L"").Empty().Text(L"").Flag();
        break;
    case DISPID_NAVIGATEERROR:
        // A frame name, the status code 404 and the cancel flag, which the error line ends with.
        a.Text(L"").Integer(404).Flag();
        break;
    default:
        break;
    }
}

TEST_F(BrowserEventSinkTest, TopLevelEventsReachTheDisplayWithTheirAddressInUtf8)
{
    struct Case {
        DISPID id;
        const char* line;
    };
    // Each line is a word for the event followed by the address, where é appears as its two UTF-8
    // bytes. The error line also ends with the status code.
    const Case cases[] = {
        { DISPID_BEFORENAVIGATE2, "before http://127.0.0.1/p\xc3\xa9.htm" },
        { DISPID_NAVIGATECOMPLETE2, "complete http://127.0.0.1/p\xc3\xa9.htm" },
        { DISPID_DOCUMENTCOMPLETE, "document http://127.0.0.1/p\xc3\xa9.htm" },
        { DISPID_NAVIGATEERROR, "error http://127.0.0.1/p\xc3\xa9.htm 404" },
    };
    for (const Case& c : cases) {
        // Cleared so that each case compares only its own line.
        m_events.lines.clear();
        EventArguments arguments;
        Arguments(c.id, TopLevel(), arguments);
        EXPECT_EQ(Fire(c.id, arguments), S_OK);
        EXPECT_EQ(m_events.lines, std::vector<std::string> { c.line }) << "event " << c.id;
        // Reported events are not cancelled, and with no error callback set no navigation happens
        // during the error, so even NavigateError leaves the flag false.
        EXPECT_EQ(arguments.flag, VARIANT_FALSE) << "event " << c.id;
    }
}

TEST_F(BrowserEventSinkTest, FramesInsideThePageReportNothing)
{
    for (DISPID id : { DISPID_BEFORENAVIGATE2, DISPID_NAVIGATECOMPLETE2, DISPID_DOCUMENTCOMPLETE,
             DISPID_NAVIGATEERROR }) {
        EventArguments arguments;
        Arguments(id, static_cast<IWebBrowser2*>(m_frame.get()), arguments);
        // Frame events are still answered with S_OK, only nothing is recorded.
        EXPECT_EQ(Fire(id, arguments), S_OK);
    }
    EXPECT_TRUE(m_events.lines.empty());
}

TEST_F(BrowserEventSinkTest, ANewWindowOpensInTheHostsHiddenBrowser)
{
    ComPtr<FakeWebBrowser> hidden = FakeWebBrowser::New();
    // The hidden browser is handed out as the IDispatch of its IWebBrowser2.
    m_host.target = ComPtr<IDispatch>(static_cast<IWebBrowser2*>(hidden.get()));
    {
        EventArguments arguments;
        arguments.ObjectOut().Flag();
        EXPECT_EQ(Fire(DISPID_NEWWINDOW2, arguments), S_OK);
        EXPECT_EQ(arguments.objectOut, m_host.target.get());
        EXPECT_EQ(arguments.flag, VARIANT_FALSE);
        // Two outside references: the host's target and the one written into the out argument,
        // which the arguments drop when the block ends.
        EXPECT_EQ(hidden->ForeignReferences(), 2u); // the host's and the handed-out one
    }
    m_host.target.Reset();
    // Once the arguments and the host have let go, no outside reference is left, so the sink keeps
    // none of its own.
    EXPECT_EQ(hidden->ForeignReferences(), 0u);
    EXPECT_TRUE(m_events.lines.empty());
}

TEST_F(BrowserEventSinkTest, ANewWindowIsCancelledWithoutAHiddenBrowser)
{
    EventArguments arguments;
    arguments.ObjectOut().Flag();
    // With an empty target the sink still answers S_OK, but writes no object and sets cancel.
    EXPECT_EQ(Fire(DISPID_NEWWINDOW2, arguments), S_OK);
    EXPECT_EQ(arguments.objectOut, nullptr);
    EXPECT_EQ(arguments.flag, VARIANT_TRUE);

    // A sink given no recorder, host or control also cancels new windows instead of failing the
    // call.
    auto refusing = ComPtr<BrowserEventSink>::Adopt(BrowserEventSink::New(nullptr, nullptr, nullptr));
    EventArguments more;
    more.ObjectOut().Flag();
    EXPECT_EQ(refusing->Invoke(DISPID_NEWWINDOW2, IID_NULL, 0, DISPATCH_METHOD, &more.Params(), nullptr, nullptr,
                  nullptr),
        S_OK);
    EXPECT_EQ(more.flag, VARIANT_TRUE);
}

TEST_F(BrowserEventSinkTest, AnErrorPageOfTheDisplaysOwnIsNotReplacedByTheControls)
{
    for (bool navigates : { false, true }) {
        // The callback runs inside the error event. When it raises the host's count, the sink sets
        // cancel so the control does not put its own error page over the one the display navigated
        // to.
        m_events.onError = [&] { m_host.navigations += navigates ? 1 : 0; };
        EventArguments arguments;
        Arguments(DISPID_NAVIGATEERROR, TopLevel(), arguments);
        // Only the cancel flag matters here, so the result is not checked.
        Fire(DISPID_NAVIGATEERROR, arguments);
        EXPECT_EQ(arguments.flag, navigates ? VARIANT_TRUE : VARIANT_FALSE) << "navigates " << navigates;
    }
}

TEST_F(BrowserEventSinkTest, ADetachedSinkReportsNothingAndRefusesNewWindows)
{
    m_host.target = ComPtr<IDispatch>(static_cast<IWebBrowser2*>(m_frame.get()));
    // After Detach, even a set target and a top-level event produce no line, and the new window is
    // refused.
    m_sink->Detach();
    EventArguments page;
    Arguments(DISPID_DOCUMENTCOMPLETE, TopLevel(), page);
    Fire(DISPID_DOCUMENTCOMPLETE, page);
    EventArguments window;
    window.ObjectOut().Flag();
    Fire(DISPID_NEWWINDOW2, window);
    EXPECT_TRUE(m_events.lines.empty());
    EXPECT_EQ(window.objectOut, nullptr);
    EXPECT_EQ(window.flag, VARIANT_TRUE);
}

TEST_F(BrowserEventSinkTest, EventsWithMissingOrOddArgumentsAreHarmless)
{
    EventArguments none;
    // An empty argument list is answered with S_OK for both kinds of event.
    EXPECT_EQ(Fire(DISPID_DOCUMENTCOMPLETE, none), S_OK);
    EXPECT_EQ(Fire(DISPID_NEWWINDOW2, none), S_OK);
    EventArguments numberForAddress;
    // The address comes as an integer, and the test below expects the line to be written with an
    // empty address.
    numberForAddress.Object(TopLevel()).Integer(5);
    EXPECT_EQ(Fire(DISPID_NAVIGATECOMPLETE2, numberForAddress), S_OK);
    EXPECT_EQ(m_events.lines, std::vector<std::string> { "complete " });
    // A null DISPPARAMS pointer, unlike an empty list, is refused with E_INVALIDARG.
    EXPECT_EQ(m_sink->Invoke(DISPID_DOCUMENTCOMPLETE, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr,
                  nullptr),
        E_INVALIDARG);
}

} // namespace
} // namespace qor::platform::win32
