#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class CRegistryStore;
struct CSettingsRecord;

// The stored form of the configuration password (the SetPassword setting): the password padded
// with zero bytes to whole 8-byte blocks, enciphered with Blowfish block by block and written
// as upper-case hexadecimal. Stored forms are compared for equality, never deciphered.
//
// The cipher key is the setting ConfigPasswordKey, in hexadecimal; its default is the key every
// stored password so far was made with.
constexpr std::string_view kConfigPasswordKeyName = "ConfigPasswordKey";
constexpr std::string_view kDefaultConfigPasswordKey = "547A6B39526D7700"; // "Tzk9Rmw" and a zero byte
// Longer passwords are refused: the stored form must fit the 512-character setting.
constexpr size_t kConfigPasswordMax = 248;

// The stored form of `password` under `key`; empty for the empty password; nothing when the
// password is longer than kConfigPasswordMax bytes.
std::optional<std::string> EncodeConfigPassword(std::string_view password, std::span<const uint8_t> key);
// The same with the key stored at the record's settings location.
std::optional<std::string> EncodeConfigPassword(std::string_view password, const CSettingsRecord& record,
    const CRegistryStore& store);

// The key stored at the record's settings location; the default key when the value is missing
// or is not 4 to 56 bytes of hexadecimal.
std::vector<uint8_t> ConfigPasswordKey(const CSettingsRecord& record, const CRegistryStore& store);
// Bytes from hexadecimal text (either case); nothing when the text is not whole bytes of it.
std::optional<std::vector<uint8_t>> BytesFromHex(std::string_view hex);

} // namespace qor
