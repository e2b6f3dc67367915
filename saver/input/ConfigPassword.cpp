/*
 * Makes the stored form of the configuration password. ConfigPasswordKey reads the key as
 * hexadecimal from the settings store and falls back to the default when it is unusable;
 * EncodeConfigPassword pads the password to whole blocks, enciphers it with that key and writes
 * each byte as two digits.
 */
#include "saver/input/ConfigPassword.h"

#include "saver/input/Blowfish.h"
#include "saver/settings/RegistryStore.h"
#include "saver/settings/SettingsRecord.h"

namespace qor {

namespace {

// The Blowfish key bounds; a stored key outside them is replaced by the default.
constexpr size_t kMinKeyBytes = 4;
constexpr size_t kMaxKeyBytes = 56;

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::optional<std::vector<uint8_t>> BytesFromHex(std::string_view hex)
{
    // An odd count cannot be whole bytes, so "ABC" fails before any digit is read.
    if (hex.size() % 2 != 0)
        return std::nullopt;
    std::vector<uint8_t> bytes;
    bytes.reserve(hex.size() / 2);
    for (size_t at = 0; at < hex.size(); at += 2) {
        int high = HexDigitValue(hex[at]);
        int low = HexDigitValue(hex[at + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // For example "7A" gives 7 << 4 | 10 = 122.
        bytes.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return bytes;
}

std::optional<std::string> EncodeConfigPassword(std::string_view password, std::span<const uint8_t> key)
{
    if (password.size() > kConfigPasswordMax)
        return std::nullopt;
    if (password.empty())
        return std::string();
    // Rounded up and zero-filled: a 9-byte password takes 16 bytes and so 32 digits; the 248-byte
    // maximum gives 496.
    std::vector<uint8_t> blocks((password.size() + 7) / 8 * 8, 0);
    for (size_t i = 0; i < password.size(); ++i)
        blocks[i] = static_cast<uint8_t>(password[i]);
    CBlowfish(key).EncryptEcb(blocks);

    // Upper case only: stored forms are compared as text, so the same bytes must always give the
    // same digits.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string stored;
    stored.reserve(blocks.size() * 2);
    for (uint8_t byte : blocks) {
        stored.push_back(kDigits[byte >> 4]);
        stored.push_back(kDigits[byte & 0x0F]);
    }
    return stored;
}

std::vector<uint8_t> ConfigPasswordKey(const CSettingsRecord& record, const CRegistryStore& store)
{
    std::string hex = store.GetProfileStringNew(record.m_bMakeSettingsCommon != 0, kConfigPasswordKeyName,
        kDefaultConfigPasswordKey, record.PassedTextSID);
    std::optional<std::vector<uint8_t>> key = BytesFromHex(hex);
    // A missing value reads as the default, so this covers only values that are not hexadecimal or
    // are 4 to 56 bytes; the dereference below rests on the default parsing.
    if (!key || key->size() < kMinKeyBytes || key->size() > kMaxKeyBytes)
        key = BytesFromHex(kDefaultConfigPasswordKey);
    return *key;
}

std::optional<std::string> EncodeConfigPassword(std::string_view password, const CSettingsRecord& record,
    const CRegistryStore& store)
{
    return EncodeConfigPassword(password, ConfigPasswordKey(record, store));
}

} // namespace qor
