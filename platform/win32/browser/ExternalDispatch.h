#pragma once

#include "platform/win32/browser/DispatchObject.h"

#include <oaidl.h>

namespace qor::platform::win32 {

// The object that pages reach as "window.external": a member whose name begins "xx" reads
// "Wibble"; any other name is unknown.
class ExternalDispatch final : public DispatchObject {
public:
    static constexpr DISPID kWibbleId = 12345;

    // A new object holding one reference, which the caller owns.
    static ExternalDispatch* New() { return new ExternalDispatch(); }

    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
        DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
        VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

private:
    ExternalDispatch() = default;
};

} // namespace qor::platform::win32
