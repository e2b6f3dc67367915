#pragma once

#include <oleauto.h>

#include <string_view>

namespace qor::platform::win32 {

// Owns a BSTR and frees it.
class ComBstr {
public:
    explicit ComBstr(std::wstring_view text) : m_text(SysAllocStringLen(text.data(), UINT(text.size()))) { }
    ~ComBstr() { SysFreeString(m_text); }
    ComBstr(const ComBstr&) = delete;
    ComBstr& operator=(const ComBstr&) = delete;

    BSTR get() const { return m_text; }
    // Hands the string to a caller that will free it (a VARIANT out parameter).
    BSTR Detach()
    {
        BSTR text = m_text;
        m_text = nullptr;
        return text;
    }

private:
    BSTR m_text;
};

} // namespace qor::platform::win32
