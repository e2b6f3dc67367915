/*
 * Answers a page's late-bound calls on its external object: names starting with "xx" share one id,
 * and invoking that id returns a new string.
 */
#include "platform/win32/browser/ExternalDispatch.h"

#include <cwchar>

namespace qor::platform::win32 {

HRESULT STDMETHODCALLTYPE ExternalDispatch::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    if (count > 0 && (!names || !ids))
        return E_POINTER;
    HRESULT result = S_OK;
    // Each name is resolved separately: for {"xxA", "b"} the ids are {kWibbleId, DISPID_UNKNOWN}
    // and the call reports DISP_E_UNKNOWNNAME.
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
        // The caller owns this string and frees it with the variant.
        result->bstrVal = SysAllocString(L"Wibble");
        if (!result->bstrVal) {
            result->vt = VT_EMPTY;
            return E_OUTOFMEMORY;
        }
    }
    return S_OK;
}

} // namespace qor::platform::win32
