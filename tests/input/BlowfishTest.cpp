/*
 * Checks CBlowfish against the listed key, clear text and cipher text vectors in both directions.
 * It also shows that ECB mode enciphers each whole 8-byte block on its own and leaves a trailing
 * partial block untouched. Two helpers convert between hex text and bytes.
 */
#include "saver/input/Blowfish.h"

#include "saver/input/ConfigPassword.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

std::vector<uint8_t> Hex(std::string_view hex)
{
    // Dereferenced without a check, so every literal passed here must be valid even-length hex.
    return *BytesFromHex(hex);
}

std::string ToHex(const std::vector<uint8_t>& bytes)
{
    std::string text;
    for (uint8_t byte : bytes) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        // High nibble first with upper-case digits, matching the form of the expected cipher
        // strings.
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

// The cipher's published test vectors (key, clear text, cipher text).
struct Vector {
    std::string_view key, clear, cipher;
};

constexpr Vector kVectors[] = {
    { "0000000000000000", "0000000000000000", "4EF997456198DD78" },
    { "FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A" },
    { "3000000000000000", "1000000000000001", "7D856F9A613063F2" },
    { "1111111111111111", "1111111111111111", "2466DD878B963C9D" },
    { "0123456789ABCDEF", "1111111111111111", "61F9C3802281B096" },
    { "1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7" },
    { "FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D" },
    { "7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B" },
};

TEST(BlowfishTest, PublishedVectorsEncipherAndDecipher)
{
    for (const Vector& v : kVectors) {
        CBlowfish cipher(Hex(v.key));
        std::vector<uint8_t> block = Hex(v.clear);
        cipher.EncryptEcb(block);
        EXPECT_EQ(ToHex(block), v.cipher) << v.key;
        // Deciphering the enciphered block in place with the same object must restore the clear
        // text exactly.
        cipher.DecryptEcb(block);
        EXPECT_EQ(ToHex(block), v.clear) << v.key;
    }
}

TEST(BlowfishTest, EcbTakesWholeBlocksIndependently)
{
    CBlowfish cipher(Hex("0000000000000000"));
    // Two identical zero blocks followed by one extra byte. Both blocks come out as the first
    // vector's cipher text, and the lone AB byte is left as it was.
    std::vector<uint8_t> data = Hex("00000000000000000000000000000000AB");
    cipher.EncryptEcb(data);
    EXPECT_EQ(ToHex(data), "4EF997456198DD784EF997456198DD78AB");
}

} // namespace
} // namespace qor
