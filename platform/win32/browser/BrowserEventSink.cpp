#include "platform/win32/browser/BrowserEventSink.h"

#include "platform/win32/WideText.h"

#include <exdisp.h>
#include <exdispid.h>

namespace qor::platform::win32 {

namespace {

// The event's parameter `index`, counted in the event's own order (the call holds them in
// reverse), with a reference to a variant followed; null when the event has fewer.
const VARIANT* Parameter(const DISPPARAMS& params, UINT index)
{
    if (!params.rgvarg || index >= params.cArgs)
        return nullptr;
    const VARIANT* value = &params.rgvarg[params.cArgs - 1 - index];
    if (V_VT(value) == (VT_BYREF | VT_VARIANT))
        value = V_VARIANTREF(value);
    return value;
}

std::string Text(const VARIANT* value)
{
    if (!value || V_VT(value) != VT_BSTR || !V_BSTR(value))
        return {};
    return Utf8FromWide(std::wstring_view(V_BSTR(value), SysStringLen(V_BSTR(value))));
}

int Integer(const VARIANT* value)
{
    if (!value)
        return 0;
    VARIANT number;
    VariantInit(&number);
    if (FAILED(VariantChangeType(&number, const_cast<VARIANT*>(value), 0, VT_I4)))
        return 0;
    return V_I4(&number);
}

VARIANT_BOOL* CancelFlag(const VARIANT* value)
{
    return value && V_VT(value) == (VT_BYREF | VT_BOOL) ? V_BOOLREF(value) : nullptr;
}

} // namespace

BrowserEventSink::BrowserEventSink(BrowserEvents* events, Host* host, IUnknown* topLevel)
    : DispatchObject(DIID_DWebBrowserEvents2)
    , m_events(events)
    , m_host(host)
    , m_topLevel(topLevel)
{
}

void BrowserEventSink::Detach()
{
    m_events = nullptr;
    m_host = nullptr;
}

HRESULT STDMETHODCALLTYPE BrowserEventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    return E_NOTIMPL;
}

bool BrowserEventSink::IsTopLevel(const VARIANT* browser) const
{
    if (!m_topLevel)
        return true;
    if (!browser || V_VT(browser) != VT_DISPATCH || !V_DISPATCH(browser))
        return false;
    ComPtr<IUnknown> identity = ComPtr<IDispatch>(V_DISPATCH(browser)).As<IUnknown>();
    return identity.get() == m_topLevel;
}

HRESULT STDMETHODCALLTYPE BrowserEventSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*,
    EXCEPINFO*, UINT*)
{
    if (!params)
        return E_INVALIDARG;
    // A handler may end the control, and with it this sink's last reference.
    ComPtr<BrowserEventSink> keep(this);
    switch (id) {
    case DISPID_NEWWINDOW2:
        OnNewWindow(*params);
        break;
    case DISPID_BEFORENAVIGATE2:
        if (m_events && IsTopLevel(Parameter(*params, 0)))
            m_events->OnBeforeNavigate2(Text(Parameter(*params, 1)));
        break;
    case DISPID_NAVIGATECOMPLETE2:
        if (m_events && IsTopLevel(Parameter(*params, 0)))
            m_events->OnNavigateComplete2(Text(Parameter(*params, 1)));
        break;
    case DISPID_DOCUMENTCOMPLETE:
        if (m_events && IsTopLevel(Parameter(*params, 0)))
            m_events->OnDocumentComplete(Text(Parameter(*params, 1)));
        break;
    case DISPID_NAVIGATEERROR:
        OnNavigateError(*params);
        break;
    default:
        break;
    }
    return S_OK;
}

void BrowserEventSink::OnNewWindow(const DISPPARAMS& params)
{
    const VARIANT* target = Parameter(params, 0);
    VARIANT_BOOL* cancel = CancelFlag(Parameter(params, 1));
    IDispatch** window = target && V_VT(target) == (VT_BYREF | VT_DISPATCH) ? V_DISPATCHREF(target) : nullptr;
    ComPtr<IDispatch> sink = m_host ? m_host->NewWindowTarget() : ComPtr<IDispatch>();
    if (window && sink) {
        *window = sink.Detach();
        return;
    }
    // Without a hidden browser to take it, the window would open on top of the saver.
    if (cancel)
        *cancel = VARIANT_TRUE;
}

void BrowserEventSink::OnNavigateError(const DISPPARAMS& params)
{
    if (!m_events || !m_host || !IsTopLevel(Parameter(params, 0)))
        return;
    const uint64_t before = m_host->NavigationCount();
    m_events->OnNavigateError(Text(Parameter(params, 1)), Integer(Parameter(params, 3)));
    // When the handler went on to a page of its own, the control's error page must not replace it.
    if (m_host && m_host->NavigationCount() != before) {
        if (VARIANT_BOOL* cancel = CancelFlag(Parameter(params, 4)))
            *cancel = VARIANT_TRUE;
    }
}

} // namespace qor::platform::win32
