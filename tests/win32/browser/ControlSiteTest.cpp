/*
 * Tests ControlSite, one COM object that a hosted browser control uses as client site, in-place
 * site and frame, and document host UI handler. Each test builds it over a hidden 300 by 200
 * STATIC popup window and an ExternalDispatch. The tests query its interfaces one at a time and
 * check their shared identity, the host info and UI answers, the references taken on the external
 * object and on the frame, the fixed answers to a page's message boxes, and the window context
 * given for in-place activation.
 */
#include "platform/win32/browser/ControlSite.h"

#include "platform/win32/browser/ExternalDispatch.h"

#include <gtest/gtest.h>

namespace qor::platform::win32 {
namespace {

class ControlSiteTest : public testing::Test {
protected:
    void SetUp() override
    {
        // No WS_VISIBLE, so nothing appears on screen. The 300 by 200 size is what the
        // window-context test expects back as the control's position.
        m_window = CreateWindowExW(0, L"STATIC", L"host", WS_POPUP, 10, 20, 300, 200, nullptr, nullptr, nullptr,
            nullptr);
        ASSERT_NE(m_window, nullptr);
        m_external = ComPtr<IDispatch>::Adopt(ExternalDispatch::New());
        m_site = ComPtr<ControlSite>::Adopt(ControlSite::New(m_window, m_external.get()));
    }
    void TearDown() override
    {
        // The site was given both the window and the external object, so it is released first and
        // the window is destroyed last.
        m_site.Reset();
        m_external.Reset();
        if (m_window)
            DestroyWindow(m_window);
    }

    // The references to the external object held by others than this test.
    ULONG ExternalReferences()
    {
        // Release returns the count left after it, which still includes this fixture's own
        // reference. For example, with the site holding one reference, Release returns 2 and the
        // result is 1.
        m_external->AddRef();
        return m_external->Release() - 1;
    }

    HWND m_window = nullptr;
    ComPtr<IDispatch> m_external;
    ComPtr<ControlSite> m_site;
};

TEST_F(ControlSiteTest, EveryHostInterfaceIsOneObject)
{
    auto client = m_site.As<IOleClientSite>();
    auto identity = client.As<IUnknown>();
    ASSERT_TRUE(identity);
    // COM identity: every interface of one object must give the same IUnknown pointer.
    auto same = [&](auto pointer) { return pointer && pointer.template As<IUnknown>().get() == identity.get(); };
    EXPECT_TRUE(same(client.As<IOleInPlaceSite>()));
    EXPECT_TRUE(same(client.As<IOleInPlaceFrame>()));
    EXPECT_TRUE(same(client.As<IOleInPlaceUIWindow>()));
    EXPECT_TRUE(same(client.As<IOleWindow>()));
    EXPECT_TRUE(same(client.As<IDocHostUIHandler>()));
    EXPECT_TRUE(same(client.As<IDocHostShowUI>()));
    // The site itself cannot be scripted: IDispatch is refused.
    EXPECT_FALSE(client.As<IDispatch>());
}

TEST_F(ControlSiteTest, PagesHaveNoBorderNoScrollBarsNoContextMenuAndKeysGoToThePage)
{
    auto handler = m_site.As<IDocHostUIHandler>();
    DOCHOSTUIINFO info {};
    info.cbSize = sizeof info;
    ASSERT_EQ(handler->GetHostInfo(&info), S_OK);
    // The flags are compared as one number, so any flag added or dropped fails the check.
    EXPECT_EQ(info.dwFlags, 12u);
    EXPECT_EQ(info.dwDoubleClick, DWORD(DOCHOSTUIDBLCLK_DEFAULT));
    POINT where { 5, 5 };
    // S_OK tells the control the host dealt with the menu, so the control shows none.
    EXPECT_EQ(handler->ShowContextMenu(0, &where, nullptr, nullptr), S_OK);
    MSG message {};
    // S_FALSE means the key was not used by the host, so it goes on to the page.
    EXPECT_EQ(handler->TranslateAccelerator(&message, nullptr, 0), S_FALSE);
    // S_OK means the host shows its own UI, so the control adds no menus or toolbars of its own.
    EXPECT_EQ(handler->ShowUI(0, nullptr, nullptr, nullptr, nullptr), S_OK);
}

TEST_F(ControlSiteTest, TheExternalObjectIsHandedOutWithAReferenceOfItsOwn)
{
    const ULONG before = ExternalReferences();
    IDispatch* external = nullptr;
    ASSERT_EQ(m_site.As<IDocHostUIHandler>()->GetExternal(&external), S_OK);
    EXPECT_EQ(external, m_external.get());
    // GetExternal adds one reference, which the caller owns and must release.
    EXPECT_EQ(ExternalReferences(), before + 1);
    external->Release();
    EXPECT_EQ(ExternalReferences(), before);
}

TEST_F(ControlSiteTest, MessagesOfPagesAreNeverShownAndQuestionsAreRefused)
{
    struct Case {
        DWORD type;
        LRESULT answer;
    };
    // Each type gets the answer a box closed without a choice would give: OK when that is the only
    // button, cancel where it is offered, and otherwise no.
    const Case cases[] = {
        { MB_OK | MB_ICONWARNING, IDOK },
        { MB_OKCANCEL, IDCANCEL },
        { MB_YESNO | MB_ICONQUESTION, IDNO },
        { MB_YESNOCANCEL, IDCANCEL },
    };
    auto showUi = m_site.As<IDocHostShowUI>();
    ASSERT_TRUE(showUi);
    for (const Case& c : cases) {
        // Starts at -1 so that an answer left unwritten would show.
        LRESULT answer = -1;
        wchar_t text[] = L"script error";
        // S_OK tells the control the host handled the message, so no box is shown.
        EXPECT_EQ(showUi->ShowMessage(m_window, text, text, c.type, nullptr, 0, &answer), S_OK);
        EXPECT_EQ(answer, c.answer) << "type " << c.type;
    }
}

TEST_F(ControlSiteTest, TheControlIsPlacedOverTheWholeHostWindowInItsOwnFrame)
{
    auto inPlace = m_site.As<IOleInPlaceSite>();
    HWND window = nullptr;
    ASSERT_EQ(inPlace->GetWindow(&window), S_OK);
    EXPECT_EQ(window, m_window);
    ASSERT_EQ(inPlace->CanInPlaceActivate(), S_OK);

    // The comma expression adds and then drops a reference, which reads the current count without
    // changing it.
    const ULONG before = (m_site->AddRef(), m_site->Release());
    IOleInPlaceFrame* frame = nullptr;
    // Set to a non-null value first, to prove the site writes null itself.
    IOleInPlaceUIWindow* document = reinterpret_cast<IOleInPlaceUIWindow*>(1);
    RECT position {}, clip {};
    OLEINPLACEFRAMEINFO info {};
    ASSERT_EQ(inPlace->GetWindowContext(&frame, &document, &position, &clip, &info), S_OK);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(document, nullptr);
    // The position covers the whole 300 by 200 client area of the borderless host window.
    EXPECT_EQ(position.right - position.left, 300);
    EXPECT_EQ(position.bottom - position.top, 200);
    EXPECT_EQ(info.hwndFrame, m_window);
    EXPECT_EQ(info.cAccelEntries, 0u);
    // The frame came with a reference of its own.
    EXPECT_EQ(frame->Release(), before);
}

} // namespace
} // namespace qor::platform::win32
