#include "saver/remote/Crc32.h"

#include <gtest/gtest.h>

#include <string>

namespace qor {
namespace {

// One bit at a time, straight from the polynomial.
uint32_t BitwiseCrc32(std::string_view bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

TEST(Crc32Test, PublishedCheckValues)
{
    const std::pair<std::string_view, uint32_t> cases[] = {
        { "", 0x00000000u },
        { "123456789", 0xCBF43926u },
        { "a", 0xE8B7BE43u },
        { "The quick brown fox jumps over the lazy dog", 0x414FA339u },
    };
    for (auto [text, crc] : cases)
        EXPECT_EQ(Crc32(text), crc) << text;
    EXPECT_EQ(std::to_string(Crc32("123456789")), "3421780262");
}

TEST(Crc32Test, EveryLengthAndOffsetMatchesTheBitwiseSum)
{
    std::string data;
    for (int i = 0; i < 300; ++i)
        data.push_back(char((i * 131 + 7) & 0xFF));
    for (size_t offset = 0; offset < 9; ++offset) {
        for (size_t length = 0; offset + length <= data.size(); length += 7)
            ASSERT_EQ(Crc32(std::string_view(data).substr(offset, length)),
                BitwiseCrc32(std::string_view(data).substr(offset, length)))
                << offset << "+" << length;
    }
}

} // namespace
} // namespace qor
