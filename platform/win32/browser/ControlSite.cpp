/*
 * Serves as the container side of a hosted browser control: QueryInterface hands out this one
 * object as each site, frame and host-UI interface, and most other methods give fixed answers that
 * decline toolbars, menus, borders, context menus and message boxes. Its live state is the host
 * window, which GetWindow, GetWindowContext and OnPosRectChange report as the control's place and
 * size, the optional external object, and the in-place object, which the owner sets after
 * activation and clears before deactivating, so OnPosRectChange only reaches it while it is set.
 */
#include "platform/win32/browser/ControlSite.h"

namespace qor::platform::win32 {

namespace {

// Out parameters are nulled on failure as COM requires, so a caller that releases whatever it got
// back releases nothing; a null `out` is tolerated.
template <typename T>
HRESULT NoObject(T** out, HRESULT result)
{
    if (out)
        *out = nullptr;
    return result;
}

} // namespace

HRESULT STDMETHODCALLTYPE ControlSite::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    void* answer = nullptr;
    // IUnknown always resolves through IOleClientSite, so every query for it yields the same
    // pointer, as COM identity needs; IOleWindow and IOleInPlaceUIWindow are bases here more than
    // once, and each is taken through one fixed path so the cast is not ambiguous.
    if (iid == IID_IUnknown || iid == IID_IOleClientSite)
        answer = static_cast<IOleClientSite*>(this);
    else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite)
        answer = static_cast<IOleInPlaceSite*>(this);
    else if (iid == IID_IOleInPlaceUIWindow || iid == IID_IOleInPlaceFrame)
        answer = static_cast<IOleInPlaceFrame*>(this);
    else if (iid == IID_IDocHostUIHandler)
        answer = static_cast<IDocHostUIHandler*>(this);
    else if (iid == __uuidof(IDocHostShowUI))
        answer = static_cast<IDocHostShowUI*>(this);
    return Answer(answer, object);
}

HRESULT STDMETHODCALLTYPE ControlSite::SaveObject() { return S_OK; }
HRESULT STDMETHODCALLTYPE ControlSite::GetMoniker(DWORD, DWORD, IMoniker** moniker)
{
    return NoObject(moniker, E_NOTIMPL);
}
HRESULT STDMETHODCALLTYPE ControlSite::GetContainer(IOleContainer** container)
{
    return NoObject(container, E_NOINTERFACE);
}
HRESULT STDMETHODCALLTYPE ControlSite::ShowObject() { return S_OK; }
HRESULT STDMETHODCALLTYPE ControlSite::OnShowWindow(WINBOOL) { return S_OK; }
HRESULT STDMETHODCALLTYPE ControlSite::RequestNewObjectLayout() { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE ControlSite::GetWindow(HWND* window)
{
    if (!window)
        return E_POINTER;
    *window = m_host;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE ControlSite::ContextSensitiveHelp(WINBOOL) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE ControlSite::CanInPlaceActivate() { return S_OK; }
HRESULT STDMETHODCALLTYPE ControlSite::OnInPlaceActivate() { return S_OK; }
HRESULT STDMETHODCALLTYPE ControlSite::OnUIActivate() { return S_OK; }

HRESULT STDMETHODCALLTYPE ControlSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
    LPRECT position, LPRECT clip, LPOLEINPLACEFRAMEINFO frameInfo)
{
    if (!frame || !document || !position || !clip || !frameInfo)
        return E_POINTER;
    *frame = static_cast<IOleInPlaceFrame*>(this);
    // The frame out parameter carries a reference the control will release, so one is added for
    // it.
    AddRef();
    *document = nullptr;
    // Both position and clip are the host's whole client area, and the frame info declares no
    // accelerator table, so the control has the full window and nothing of the frame's to
    // translate.
    GetClientRect(m_host, position);
    *clip = *position;
    frameInfo->cb = sizeof(OLEINPLACEFRAMEINFO);
    frameInfo->fMDIApp = FALSE;
    frameInfo->hwndFrame = m_host;
    frameInfo->haccel = nullptr;
    frameInfo->cAccelEntries = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ControlSite::Scroll(SIZE) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE ControlSite::OnUIDeactivate(WINBOOL) { return S_OK; }
HRESULT STDMETHODCALLTYPE ControlSite::OnInPlaceDeactivate() { return S_OK; }
HRESULT STDMETHODCALLTYPE ControlSite::DiscardUndoState() { return S_OK; }
HRESULT STDMETHODCALLTYPE ControlSite::DeactivateAndUndo() { return S_OK; }

HRESULT STDMETHODCALLTYPE ControlSite::OnPosRectChange(LPCRECT position)
{
    // The control asked for another size; the host window decides, so it keeps the window's.
    if (m_inPlaceObject && position) {
        RECT client;
        GetClientRect(m_host, &client);
        m_inPlaceObject->SetObjectRects(&client, &client);
    }
    return S_OK;
}

// No tool space is offered, so the control places no toolbars around itself.
HRESULT STDMETHODCALLTYPE ControlSite::GetBorder(LPRECT) { return INPLACE_E_NOTOOLSPACE; }
HRESULT STDMETHODCALLTYPE ControlSite::RequestBorderSpace(LPCBORDERWIDTHS) { return INPLACE_E_NOTOOLSPACE; }
HRESULT STDMETHODCALLTYPE ControlSite::SetBorderSpace(LPCBORDERWIDTHS) { return OLE_E_INVALIDRECT; }
HRESULT STDMETHODCALLTYPE ControlSite::SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) { return S_OK; }
HRESULT STDMETHODCALLTYPE ControlSite::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) { return S_OK; }
HRESULT STDMETHODCALLTYPE ControlSite::SetMenu(HMENU, HOLEMENU, HWND) { return S_OK; }
HRESULT STDMETHODCALLTYPE ControlSite::RemoveMenus(HMENU) { return S_OK; }
HRESULT STDMETHODCALLTYPE ControlSite::SetStatusText(LPCOLESTR) { return S_OK; }
HRESULT STDMETHODCALLTYPE ControlSite::EnableModeless(WINBOOL) { return S_OK; }
// S_FALSE: the message was not translated, so it goes on to normal handling.
HRESULT STDMETHODCALLTYPE ControlSite::TranslateAccelerator(LPMSG, WORD) { return S_FALSE; }

HRESULT STDMETHODCALLTYPE ControlSite::ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*)
{
    return S_OK; // shown by us, that is: by nobody
}

HRESULT STDMETHODCALLTYPE ControlSite::GetHostInfo(DOCHOSTUIINFO* info)
{
    if (!info)
        return E_POINTER;
    // Only the flags and the double-click behaviour are filled in; the rest of the structure is
    // left as the caller passed it.
    info->dwFlags = DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO;
    info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ControlSite::ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
    IOleInPlaceUIWindow*)
{
    // S_OK tells the control the host has shown its own menus and toolbars, so it shows none of
    // its own; the host shows none either.
    return S_OK;
}
HRESULT STDMETHODCALLTYPE ControlSite::HideUI() { return S_OK; }
HRESULT STDMETHODCALLTYPE ControlSite::UpdateUI() { return S_OK; }
HRESULT STDMETHODCALLTYPE ControlSite::OnDocWindowActivate(WINBOOL) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE ControlSite::OnFrameWindowActivate(WINBOOL) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE ControlSite::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, WINBOOL) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE ControlSite::TranslateAccelerator(LPMSG, const GUID*, DWORD) { return S_FALSE; }
HRESULT STDMETHODCALLTYPE ControlSite::GetOptionKeyPath(LPOLESTR* key, DWORD) { return NoObject(key, E_NOTIMPL); }
HRESULT STDMETHODCALLTYPE ControlSite::GetDropTarget(IDropTarget*, IDropTarget** replacement)
{
    return NoObject(replacement, E_NOTIMPL);
}

HRESULT STDMETHODCALLTYPE ControlSite::GetExternal(IDispatch** external)
{
    if (!external)
        return E_POINTER;
    *external = m_external.get();
    // Without an external object the page's window.external is declined; otherwise the caller gets
    // a reference of its own to release.
    if (!*external)
        return E_NOTIMPL;
    (*external)->AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ControlSite::TranslateUrl(DWORD, LPWSTR, LPWSTR* out) { return NoObject(out, E_NOTIMPL); }
HRESULT STDMETHODCALLTYPE ControlSite::FilterDataObject(IDataObject*, IDataObject** replacement)
{
    return NoObject(replacement, E_NOTIMPL);
}

HRESULT STDMETHODCALLTYPE ControlSite::ShowMessage(HWND, LPOLESTR, LPOLESTR, DWORD type, LPOLESTR, DWORD,
    LRESULT* result)
{
    // Nobody is there to answer a page's alert or confirmation, nor the engine's script errors:
    // none is shown, and a question is answered with its refusal.
    if (result) {
        // The button set is read from the low bits: MB_OKCANCEL | MB_ICONQUESTION masks to
        // MB_OKCANCEL and falls to the default, IDCANCEL, as MB_YESNOCANCEL and MB_RETRYCANCEL do;
        // only MB_YESNO gets IDNO.
        switch (type & MB_TYPEMASK) {
        case MB_OK:
            *result = IDOK;
            break;
        case MB_YESNO:
            *result = IDNO;
            break;
        default:
            *result = IDCANCEL;
            break;
        }
    }
    // S_OK reports the message as handled, so the control shows no box of its own.
    return S_OK;
}

// S_OK counts the help as shown, and nothing is shown.
HRESULT STDMETHODCALLTYPE ControlSite::ShowHelp(HWND, LPOLESTR, UINT, DWORD, POINT, IDispatch*) { return S_OK; }

} // namespace qor::platform::win32
