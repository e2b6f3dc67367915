#pragma once

#include <oaidl.h>

namespace qor::platform::win32 {

// COM objects end through Release, never by deletion through an interface.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
// The object that pages reach as "window.external": a member whose name begins "xx" reads
// "Wibble"; any other name is unknown.
class ExternalDispatch final : public IDispatch {
public:
    static constexpr DISPID kWibbleId = 12345;

    // A new object holding one reference, which the caller owns.
    static ExternalDispatch* New() { return new ExternalDispatch(); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
        DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
        VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

private:
    ExternalDispatch() = default;
    virtual ~ExternalDispatch() = default;

    ULONG m_references = 1;
};
#pragma GCC diagnostic pop

} // namespace qor::platform::win32
