/*
 * Gives the whole-record calls of a registry key default versions built from its single-value
 * calls, and builds the three value types the settings store.
 */
#include "platform/Registry.h"

#include <cstdint>

namespace qor::platform {

RegError RegistryKey::ReadAllValues(std::vector<NamedRegValue>& out) const
{
    out.clear();
    // Names are taken by reference from the temporary list so each can be moved into the output.
    for (std::string& name : ValueNames()) {
        RegValue value;
        // SIZE_MAX lets any value fit; a value that fails for another reason is skipped, while
        // access denied ends the whole read.
        RegError error = QueryValue(name, SIZE_MAX, value);
        if (error == RegError::AccessDenied)
            return error;
        if (error == RegError::Success)
            out.push_back({ std::move(name), std::move(value) });
    }
    return RegError::Success;
}

RegError RegistryKey::SetValues(const std::vector<NamedRegValue>& values)
{
    RegError result = RegError::Success;
    for (const NamedRegValue& v : values) {
        // Every value is tried even after a failure; the last error seen is the one returned.
        if (RegError error = SetValue(v.name, v.value); error != RegError::Success)
            result = error;
    }
    return result;
}

RegValue MakeStringValue(std::string_view text)
{
    return RegValue { RegType::String, std::vector<uint8_t>(text.begin(), text.end()) };
}

RegValue MakeDwordValue(uint32_t value)
{
    // Little-endian: 0x12345678 is stored as the bytes 78 56 34 12.
    return RegValue { RegType::Dword,
        { uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24) } };
}

RegValue MakeBinaryValue(std::vector<uint8_t> bytes)
{
    return RegValue { RegType::Binary, std::move(bytes) };
}

} // namespace qor::platform
