#pragma once

#include "platform/win32/browser/ComObject.h"

#include <oaidl.h>

namespace qor::platform::win32 {

// An IDispatch object without type information, as scripts and event sources call it: by name
// or by dispatch id. It answers IUnknown, IDispatch and the dispatch interface `alsoAnswers`.
class DispatchObject : public ComObject<IDispatch> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        const bool answered = iid == IID_IUnknown || iid == IID_IDispatch || iid == m_alsoAnswers;
        return Answer(answered ? static_cast<IDispatch*>(this) : nullptr, object);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override
    {
        if (info)
            *info = nullptr;
        return E_NOTIMPL;
    }

protected:
    explicit DispatchObject(const IID& alsoAnswers = IID_IDispatch) : m_alsoAnswers(alsoAnswers) { }

private:
    IID m_alsoAnswers;
};

} // namespace qor::platform::win32
