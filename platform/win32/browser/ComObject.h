#pragma once

#include <objbase.h>

namespace qor::platform::win32 {

// COM objects end through Release, never by deletion through an interface.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// The reference counting of a COM object made on the heap that implements `Interfaces`: it is
// made holding one reference, which its maker owns, and deletes itself when the last one goes.
// The object answers QueryInterface itself, through Answer.
template <typename... Interfaces>
class ComObject : public Interfaces... {
public:
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    ComObject() = default;
    virtual ~ComObject() = default;
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    // The end of QueryInterface: `answer` (this object seen as the interface asked for) with a new
    // reference, or no interface when it is null.
    HRESULT Answer(void* answer, void** object)
    {
        *object = answer;
        if (!answer)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

    ULONG References() const { return m_references; }

private:
    ULONG m_references = 1;
};

#pragma GCC diagnostic pop

} // namespace qor::platform::win32
