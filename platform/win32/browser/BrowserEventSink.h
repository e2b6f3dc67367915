#pragma once

#include "platform/BrowserControl.h"
#include "platform/win32/browser/ComPtr.h"
#include "platform/win32/browser/DispatchObject.h"

#include <oaidl.h>

#include <cstdint>

namespace qor::platform::win32 {

// Receives a WebBrowser control's DWebBrowserEvents2 and reports those of its top-level document
// to BrowserEvents; frames inside the page report nothing. A new window that a page opens goes to
// the browser the host names, or is cancelled when there is none.
class BrowserEventSink final : public DispatchObject {
public:
    class Host {
    public:
        virtual ~Host() = default;
        // The automation object of the browser that new windows open in; null cancels them.
        virtual ComPtr<IDispatch> NewWindowTarget() = 0;
        // How many navigations the control was asked for, to tell whether a handler asked for one.
        virtual uint64_t NavigationCount() const = 0;
    };

    // A new sink holding one reference, which the caller owns. `topLevel` is the control's
    // identity (its IUnknown), kept only to be compared. Without `events` nothing is reported;
    // without a `host` every new window is cancelled.
    static BrowserEventSink* New(BrowserEvents* events, Host* host, IUnknown* topLevel)
    {
        return new BrowserEventSink(events, host, topLevel);
    }

    // Nothing is reported nor asked of the host any more: the control and its owner are going.
    void Detach();

    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
        DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
        VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

private:
    BrowserEventSink(BrowserEvents* events, Host* host, IUnknown* topLevel);

    bool IsTopLevel(const VARIANT* browser) const;
    void OnNewWindow(const DISPPARAMS& params);
    void OnNavigateError(const DISPPARAMS& params);

    BrowserEvents* m_events;
    Host* m_host;
    const void* m_topLevel;
};

} // namespace qor::platform::win32
