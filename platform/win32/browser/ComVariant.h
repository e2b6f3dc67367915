#pragma once

#include <oleauto.h>

namespace qor::platform::win32 {

// Owns a VARIANT and clears it (releasing a held string or object) on every path.
class ComVariant {
public:
    ComVariant() { VariantInit(&m_value); }
    ~ComVariant() { VariantClear(&m_value); }
    ComVariant(const ComVariant&) = delete;
    ComVariant& operator=(const ComVariant&) = delete;

    VARIANT* get() { return &m_value; }
    const VARIANT& value() const { return m_value; }
    // Clears what is held, for a call that fills the variant anew.
    VARIANT* Out()
    {
        VariantClear(&m_value);
        return &m_value;
    }

private:
    VARIANT m_value;
};

} // namespace qor::platform::win32
