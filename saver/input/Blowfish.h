#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace qor {

// The Blowfish block cipher: 64-bit blocks, 16 rounds, keys of 4 to 56 bytes. Blocks are read
// and written as two 32-bit halves, most significant byte first.
class CBlowfish {
public:
    explicit CBlowfish(std::span<const uint8_t> key);

    void EncryptBlock(uint32_t& left, uint32_t& right) const;
    void DecryptBlock(uint32_t& left, uint32_t& right) const;
    // Enciphers whole 8-byte blocks in place (electronic codebook); a short tail is left as is.
    void EncryptEcb(std::span<uint8_t> data) const;
    void DecryptEcb(std::span<uint8_t> data) const;

private:
    uint32_t F(uint32_t x) const;

    std::array<uint32_t, 18> m_p;
    std::array<std::array<uint32_t, 256>, 4> m_s;
};

} // namespace qor
