#include "platform/Registry.h"

namespace qor::platform {

RegValue MakeStringValue(std::string_view text)
{
    return RegValue { RegType::String, std::vector<uint8_t>(text.begin(), text.end()) };
}

RegValue MakeDwordValue(uint32_t value)
{
    return RegValue { RegType::Dword,
        { uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24) } };
}

RegValue MakeBinaryValue(std::vector<uint8_t> bytes)
{
    return RegValue { RegType::Binary, std::move(bytes) };
}

} // namespace qor::platform
