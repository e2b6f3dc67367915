/*
 * Tests the stored form of the configuration password. The password is zero-padded to whole 8-byte
 * blocks, enciphered with CBlowfish in ECB mode, and written as two upper-case hex digits per
 * byte. The tests also check the length limit. They confirm the key comes from the
 * kConfigPasswordKeyName setting and falls back to the built-in key when that setting is missing
 * or unusable.
 */
#include "saver/input/ConfigPassword.h"

#include "saver/input/Blowfish.h"
#include "saver/settings/RegistryStore.h"
#include "saver/settings/SettingsRecord.h"
#include "tests/fakes/FakeClock.h"
#include "tests/fakes/FakeRegistry.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace qor {
namespace {

using testing::FakeClock;
using testing::FakeRegistry;

// Must equal the built-in default key, because ConfigPasswordKey is compared against it when no
// usable setting exists.
const std::vector<uint8_t> kBuiltInKey = { 'T', 'z', 'k', '9', 'R', 'm', 'w', 0 };

std::string Encode(std::string_view password)
{
    // value() throws if the password is refused, so a refused password fails the test.
    return EncodeConfigPassword(password, kBuiltInKey).value();
}

TEST(ConfigPasswordTest, StoredFormHasTwoDigitsPerPaddedByte)
{
    const std::pair<std::string_view, size_t> cases[] = {
        { "", 0 }, { "a", 16 }, { "12345678", 16 }, { "123456789", 32 }, { std::string_view("x\0y", 3), 16 },
    };
    for (auto [password, digits] : cases) {
        std::string stored = Encode(password);
        EXPECT_EQ(stored.size(), digits) << password;
        EXPECT_EQ(stored.find_first_not_of("0123456789ABCDEF"), std::string::npos) << stored;
    }
}

TEST(ConfigPasswordTest, IsBlowfishOfTheZeroPaddedPasswordUnderTheBuiltInKey)
{
    // The 9-byte password with embedded zeros is padded with zeros to two full blocks, which is
    // the input the stored form should encipher.
    std::vector<uint8_t> block = { 's', 'e', 'c', 'r', 'e', 't', 0, 0, '9', 0, 0, 0, 0, 0, 0, 0 };
    CBlowfish(kBuiltInKey).EncryptEcb(block);
    std::string expected;
    char digits[3];
    for (uint8_t byte : block) {
        std::snprintf(digits, sizeof digits, "%02X", unsigned(byte));
        expected += digits;
    }
    EXPECT_EQ(Encode(std::string_view("secret\0\0" "9", 9)), expected);
    EXPECT_NE(Encode("Secret"), Encode("secret")) << "letter case matters";
    EXPECT_EQ(Encode("abc").substr(0, 16), Encode("abc"));
}

TEST(ConfigPasswordTest, OverlongPasswordsAreRefused)
{
    // 248 bytes fill 31 blocks, which is 496 digits. 249 bytes would need a 32nd block and are
    // refused.
    EXPECT_EQ(EncodeConfigPassword(std::string(248, 'p'), kBuiltInKey)->size(), 496u);
    EXPECT_FALSE(EncodeConfigPassword(std::string(249, 'p'), kBuiltInKey).has_value());
}

TEST(ConfigPasswordTest, KeyComesFromItsSettingWithTheBuiltInDefault)
{
    FakeRegistry registry;
    FakeClock clock;
    CRegistryStore store(registry, clock);
    CSettingsRecord record;
    EXPECT_EQ(ConfigPasswordKey(record, store), kBuiltInKey);
    EXPECT_EQ(EncodeConfigPassword("pw", record, store), Encode("pw"));

    // Twenty hex digits give a ten-byte key that replaces the built-in one.
    store.WriteProfileStringNew(false, kConfigPasswordKeyName, "00112233445566778899", "");
    EXPECT_EQ(ConfigPasswordKey(record, store), *BytesFromHex("00112233445566778899"));
    EXPECT_NE(EncodeConfigPassword("pw", record, store), Encode("pw"));

    // Each of these values is rejected as a key, so the built-in key is used instead.
    for (std::string_view bad : { "zz", "123", "00", "" }) {
        store.WriteProfileStringNew(false, kConfigPasswordKeyName, bad, "");
        EXPECT_EQ(ConfigPasswordKey(record, store), kBuiltInKey) << bad;
    }
}

} // namespace
} // namespace qor
