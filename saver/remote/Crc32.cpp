/*
 * Computes CRC-32 with slice-by-eight tables that are built once, on first use. The tables live in
 * a function-local static, which C++ initialises only once even across threads. Crc32 feeds eight
 * bytes per step through the tables and finishes the tail one byte at a time.
 */
#include "saver/remote/Crc32.h"

#include <array>

namespace qor {

namespace {

constexpr uint32_t kPolynomial = 0xEDB88320u;

// Eight tables let the loop take eight bytes a step instead of one.
using Tables = std::array<std::array<uint32_t, 256>, 8>;

const Tables& CrcTables()
{
    static const Tables tables = [] {
        Tables built {};
        for (uint32_t byte = 0; byte < 256; ++byte) {
            uint32_t crc = byte;
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 1) ? (crc >> 1) ^ kPolynomial : crc >> 1;
            built[0][byte] = crc;
        }
        for (size_t byte = 0; byte < 256; ++byte) {
            for (size_t slice = 1; slice < 8; ++slice)
                built[slice][byte] = (built[slice - 1][byte] >> 8) ^ built[0][built[slice - 1][byte] & 0xFF];
        }
        return built;
    }();
    return tables;
}

} // namespace

uint32_t Crc32(std::string_view bytes)
{
    const Tables& t = CrcTables();
    uint32_t crc = 0xFFFFFFFFu;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t size = bytes.size();
    while (size >= 8) {
        // The first four bytes are folded into the running CRC as a little-endian word; the last
        // four go straight to the tables, since the CRC is only 32 bits wide.
        uint32_t low = crc ^ (uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16
                                 | uint32_t(data[3]) << 24);
        crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24]
            ^ t[3][data[4]] ^ t[2][data[5]] ^ t[1][data[6]] ^ t[0][data[7]];
        data += 8;
        size -= 8;
    }
    // Fewer than eight bytes remain; they go through the single-byte table.
    for (; size > 0; --size, ++data)
        crc = (crc >> 8) ^ t[0][(crc ^ *data) & 0xFF];
    return crc ^ 0xFFFFFFFFu;
}

} // namespace qor
