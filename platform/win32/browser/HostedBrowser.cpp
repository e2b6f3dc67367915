/*
 * Creates, owns and tears down a browser control placed in its own child window. Create builds, in
 * order, the host window, the site, the control, its event connection and in-place activation,
 * returning null at the first failure; the destructor then undoes whatever was made, so a partly
 * built object cleans up like a whole one. The window's user data points back at the object so the
 * window procedure can forget a handle destroyed with its parent.
 */
#include "platform/win32/browser/HostedBrowser.h"

#include <exdispid.h>

namespace qor::platform::win32 {

namespace {

constexpr wchar_t kHostClass[] = L"QorvaneBrowserHost";

} // namespace

bool HostedBrowser::RegisterHostClass()
{
    WNDCLASSEXW windowClass {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &HostedBrowser::HostProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kHostClass;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    // A class already registered by an earlier Create counts as success.
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

std::unique_ptr<HostedBrowser> HostedBrowser::Create(HWND parent, const Options& options,
    BrowserEventSink::Host* host, const BrowserObjectFactory& factory)
{
    if (!RegisterHostClass())
        return nullptr;
    // From here every early return destroys `self`, whose destructor releases what was set up so
    // far.
    std::unique_ptr<HostedBrowser> self(new HostedBrowser());
    const RECT& r = options.rect;
    self->m_window = CreateWindowExW(0, kHostClass, options.title,
        WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | (options.visible ? WS_VISIBLE : 0), r.left, r.top,
        r.right - r.left, r.bottom - r.top, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!self->m_window)
        return nullptr;
    SetWindowLongPtrW(self->m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self.get()));
    self->m_site = ComPtr<ControlSite>::Adopt(ControlSite::New(self->m_window, options.external));

    // An empty factory gives no control, and the checks below then return null.
    ComPtr<IUnknown> control = factory ? factory() : ComPtr<IUnknown>();
    self->m_object = control.As<IOleObject>();
    self->m_browser = control.As<IWebBrowser2>();
    if (!self->m_object || !self->m_browser)
        return nullptr;
    // The site comes first: the control asks it for its host answers while it activates.
    if (FAILED(self->m_object->SetClientSite(static_cast<IOleClientSite*>(self->m_site.get()))))
        return nullptr;

    auto container = control.As<IConnectionPointContainer>();
    if (!container || FAILED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, self->m_connection.Out())))
        return nullptr;
    // The control's IUnknown from QueryInterface, the one pointer COM keeps the same for every
    // query of that object.
    ComPtr<IUnknown> identity = control.As<IUnknown>();
    self->m_sink = ComPtr<BrowserEventSink>::Adopt(BrowserEventSink::New(options.events, host, identity.get()));
    if (FAILED(self->m_connection->Advise(static_cast<IDispatch*>(self->m_sink.get()), &self->m_cookie))) {
        // The failed Advise gave no valid cookie, so the connection is dropped and the destructor
        // does not Unadvise with it.
        self->m_connection.Reset();
        return nullptr;
    }

    RECT client;
    GetClientRect(self->m_window, &client);
    if (FAILED(self->m_object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr,
            static_cast<IOleClientSite*>(self->m_site.get()), 0, self->m_window, &client)))
        return nullptr;
    self->m_inPlace = control.As<IOleInPlaceObject>();
    self->m_site->SetInPlaceObject(self->m_inPlace.get());
    // Moves the window to where it already is and tells the now active control its rectangles.
    self->SetRect(r);
    // Script errors of pages are not shown: nobody is there to close their dialogs.
    if (FAILED(self->m_browser->put_Silent(VARIANT_TRUE)))
        return nullptr;
    return self;
}

HostedBrowser::~HostedBrowser()
{
    if (m_sink)
        m_sink->Detach();
    if (m_connection)
        m_connection->Unadvise(m_cookie);
    // The site keeps a raw pointer to the in-place object, so it is cleared before that object is
    // deactivated and released.
    if (m_site)
        m_site->SetInPlaceObject(nullptr);
    if (m_inPlace)
        m_inPlace->InPlaceDeactivate();
    if (m_object) {
        m_object->Close(OLECLOSE_NOSAVE);
        m_object->SetClientSite(nullptr);
    }
    m_connection.Reset();
    m_inPlace.Reset();
    m_browser.Reset();
    m_object.Reset();
    m_sink.Reset();
    m_site.Reset();
    if (m_window) {
        // User data is cleared first, so the WM_NCDESTROY this sends finds no object to write into
        // while it is being destroyed.
        SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
        DestroyWindow(m_window);
    }
}

LRESULT CALLBACK HostedBrowser::HostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The parent may go first (a preview's host window closing): the handle is then not used again.
    if (message == WM_NCDESTROY) {
        if (auto* self = reinterpret_cast<HostedBrowser*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
            self->m_window = nullptr;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void HostedBrowser::SetRect(const RECT& rect)
{
    if (!m_window)
        return;
    MoveWindow(m_window, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    if (m_inPlace) {
        RECT client;
        GetClientRect(m_window, &client);
        m_inPlace->SetObjectRects(&client, &client);
    }
}

} // namespace qor::platform::win32
