#include "platform/win32/browser/ExternalDispatch.h"

#include <cwchar>

namespace qor::platform::win32 {

HRESULT STDMETHODCALLTYPE ExternalDispatch::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    // Every COM object answers IUnknown: scripting engines ask for it to tell objects apart.
    if (iid != IID_IDispatch && iid != IID_IUnknown) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE ExternalDispatch::AddRef() { return ++m_references; }

ULONG STDMETHODCALLTYPE ExternalDispatch::Release()
{
    ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT STDMETHODCALLTYPE ExternalDispatch::GetTypeInfoCount(UINT* count)
{
    if (count)
        *count = 0;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ExternalDispatch::GetTypeInfo(UINT, LCID, ITypeInfo** info)
{
    if (info)
        *info = nullptr;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ExternalDispatch::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    if (count > 0 && (!names || !ids))
        return E_POINTER;
    HRESULT result = S_OK;
    for (UINT i = 0; i < count; ++i) {
        const bool wibble = names[i] && std::wcsncmp(names[i], L"xx", 2) == 0;
        ids[i] = wibble ? kWibbleId : DISPID_UNKNOWN;
        if (!wibble)
            result = DISP_E_UNKNOWNNAME;
    }
    return result;
}

HRESULT STDMETHODCALLTYPE ExternalDispatch::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result,
    EXCEPINFO*, UINT*)
{
    // Only names that GetIDsOfNames gave out exist; a write to one of them changes nothing.
    if (id != kWibbleId)
        return DISP_E_MEMBERNOTFOUND;
    if (result) {
        VariantInit(result);
        result->vt = VT_BSTR;
        result->bstrVal = SysAllocString(L"Wibble");
        if (!result->bstrVal) {
            result->vt = VT_EMPTY;
            return E_OUTOFMEMORY;
        }
    }
    return S_OK;
}

} // namespace qor::platform::win32
