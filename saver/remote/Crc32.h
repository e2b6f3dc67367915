#pragma once

#include <cstdint>
#include <string_view>

namespace qor {

// CRC-32 as zlib and PNG compute it: reflected polynomial 0xEDB88320, initial value and final
// exclusive-or 0xFFFFFFFF. Crc32("123456789") is 0xCBF43926.
uint32_t Crc32(std::string_view bytes);

} // namespace qor
