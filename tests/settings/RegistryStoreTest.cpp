/*
 * Checks CRegistryStore against a fake registry and clock: where values live for each common flag
 * and user SID, and how texts and numbers read back. It also covers what missing, refused or oddly
 * typed values yield. Other tests cover the last successful update time, kept as eight
 * little-endian bytes, and the due check built on it. A snapshot read once must answer as the
 * single-value readers do, and batch writes must land at one location. Each test starts with an
 * empty registry; some build a fresh FakeRegistry and store so that denials stay within one case.
 */
#include "saver/settings/RegistryStore.h"

#include "tests/fakes/FakeClock.h"
#include "tests/fakes/FakeRegistry.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

using platform::RegRoot;
using testing::FakeClock;
using testing::FakeRegistry;

constexpr std::string_view kKey = CRegistryStore::kSettingsKey;
const std::string kSid = "S-1-22-1-1000";
// Path under the Users root for a SID: the SID key, then the settings key.
const std::string kSidKey = kSid + "\\" + std::string(kKey);

class RegistryStoreTest : public ::testing::Test {
protected:
    FakeRegistry registry;
    FakeClock clock;
    CRegistryStore store { registry, clock };
};

TEST_F(RegistryStoreTest, MissingKeyOrValueYieldsTheDefault)
{
    EXPECT_EQ(store.GetProfileStringNew(false, "PersonalMessage", "dflt", ""), "dflt");
    EXPECT_EQ(store.GetProfileIntNew(false, "ChangeTime", 15, ""), 15);
    // A read of a missing key leaves the registry unchanged.
    EXPECT_FALSE(registry.HasKey(RegRoot::CurrentUser, kKey)) << "reading must never create the key";

    // Creating the key with another value shows that a missing value, and not only a missing key,
    // falls back to the default.
    store.WriteProfileIntNew(false, "Other", 1, "");
    EXPECT_EQ(store.GetProfileStringNew(false, "PersonalMessage", "dflt", ""), "dflt");
    EXPECT_EQ(store.GetProfileIntNew(false, "ChangeTime", 15, ""), 15);
}

TEST_F(RegistryStoreTest, LocationFollowsCommonFlagAndUserSid)
{
    struct Case {
        bool common;
        std::string sid;
        RegRoot root;
        std::string path;
    };
    // Common settings go to the machine hive whatever the SID; a SID only moves per-user settings
    // from CurrentUser to that user's key under Users.
    const Case cases[] = {
        { true, "", RegRoot::LocalMachine, std::string(kKey) },
        { true, kSid, RegRoot::LocalMachine, std::string(kKey) },
        { false, "", RegRoot::CurrentUser, std::string(kKey) },
        { false, kSid, RegRoot::Users, kSidKey },
    };
    for (const Case& c : cases) {
        FakeRegistry fresh;
        CRegistryStore s(fresh, clock);
        ASSERT_TRUE(s.WriteProfileStringNew(c.common, "Text", "hello", c.sid));
        ASSERT_TRUE(s.WriteProfileIntNew(c.common, "Number", -24, c.sid));
        const auto& values = fresh.ValuesOf(c.root, c.path);
        // Both writes landed at that root and path.
        EXPECT_EQ(values.size(), 2u) << "common=" << c.common << " sid=" << c.sid;
        EXPECT_EQ(s.GetProfileStringNew(c.common, "Text", "", c.sid), "hello");
        EXPECT_EQ(s.GetProfileIntNew(c.common, "Number", 0, c.sid), -24);
    }
}

TEST_F(RegistryStoreTest, TextsAreStoredWithoutTerminatorAndLongOnesReadWhole)
{
    // Lengths around 512 and far beyond it check that reads return the whole text, not a prefix.
    for (size_t length : { size_t(0), size_t(511), size_t(512), size_t(513), size_t(2000), size_t(100000) }) {
        std::string text(length, 'x');
        // A different last character catches a read that drops the final byte.
        if (length > 0)
            text.back() = 'y';
        ASSERT_TRUE(store.WriteProfileStringNew(false, "Long", text, ""));
        // Stored data length equals the text length, so no terminator is written; the fake
        // registry keys value names in lowercase, hence "long".
        EXPECT_EQ(registry.ValuesOf(RegRoot::CurrentUser, kKey).at("long").data.size(), length);
        EXPECT_EQ(store.GetProfileStringNew(false, "Long", "dflt", ""), text) << "length " << length;
    }
}

TEST_F(RegistryStoreTest, RefusedTextReadsAreAccessDeniedButNumbersFallBack)
{
    store.WriteProfileStringNew(false, "Text", "secret", "");
    store.WriteProfileIntNew(false, "Number", 7, "");

    // Key present but reads refused: text reads give "Access Denied" in place of the default,
    // while number reads give the default.
    registry.DenyRead(RegRoot::CurrentUser, kKey);
    EXPECT_EQ(store.GetProfileStringNew(false, "Text", "dflt", ""), "Access Denied");
    EXPECT_EQ(store.GetProfileIntNew(false, "Number", 3, ""), 3);

    // Refusing even to open the key gives the same answers, and writes then fail.
    registry.DenyOpen(RegRoot::CurrentUser, kKey);
    EXPECT_EQ(store.GetProfileStringNew(false, "Text", "dflt", ""), "Access Denied");
    EXPECT_EQ(store.GetProfileIntNew(false, "Number", 3, ""), 3);
    EXPECT_FALSE(store.WriteProfileIntNew(false, "Number", 9, ""));
}

TEST_F(RegistryStoreTest, NumbersIgnoreTheStoredType)
{
    auto key = registry.CreateKey(RegRoot::CurrentUser, kKey).key;
    // Bytes 2a 00 00 00 read as 42, taken little-endian, even though the value is stored as
    // binary.
    key->SetValue("Bytes", platform::MakeBinaryValue({ 0x2a, 0, 0, 0 }));
    key->SetValue("Text", platform::MakeStringValue("ab"));
    EXPECT_EQ(store.GetProfileIntNew(false, "Bytes", 0, ""), 42);
    // The two-byte string "ab" reads as 97 | 98 << 8 = 25185.
    EXPECT_EQ(store.GetProfileIntNew(false, "Text", 0, ""), 'a' | 'b' << 8);
    // TooLong is never written, so the default 5 comes back.
    EXPECT_EQ(store.GetProfileIntNew(false, "TooLong", 5, ""), 5);
}

TEST_F(RegistryStoreTest, CanWriteCommonSettingsLeavesNoProbeBehind)
{
    // The probe write to the machine key must succeed and then be removed again.
    EXPECT_TRUE(store.CanWriteCommonSettings());
    EXPECT_TRUE(registry.ValuesOf(RegRoot::LocalMachine, kKey).empty());

    FakeRegistry locked;
    locked.DenyWrite(RegRoot::LocalMachine, kKey);
    CRegistryStore lockedStore(locked, clock);
    EXPECT_FALSE(lockedStore.CanWriteCommonSettings());
    EXPECT_TRUE(locked.ValuesOf(RegRoot::LocalMachine, kKey).empty());
}

TEST_F(RegistryStoreTest, DeleteCommonValueAnswersWhetherTheKeyOpened)
{
    // With no machine key the answer is false; once any common value exists it is true, even for
    // an absent name.
    EXPECT_FALSE(store.DeleteCommonValue("Anything"));
    store.WriteProfileIntNew(true, "X", 1, "");
    EXPECT_TRUE(store.DeleteCommonValue("Missing"));
    EXPECT_TRUE(store.DeleteCommonValue("X"));
    EXPECT_TRUE(registry.ValuesOf(RegRoot::LocalMachine, kKey).empty());
}

TEST_F(RegistryStoreTest, LastSuccessfulUpdateIsEightLittleEndianBytesInTheUserOrMachineHive)
{
    // No key reads as 1, and a key without the value reads as 0, so the two cases can be told
    // apart.
    EXPECT_EQ(store.ReadLastSuccessfulUpdate(false), 1) << "no key at all";
    store.WriteProfileIntNew(false, "Other", 0, "");
    EXPECT_EQ(store.ReadLastSuccessfulUpdate(false), 0) << "key without the value";

    // 0x0102030405060708 is stored low byte first, as 08 07 06 05 04 03 02 01.
    int64_t when = 0x0102030405060708;
    EXPECT_TRUE(store.WriteLastSuccessfulUpdate(false, when));
    const auto& stored = registry.ValuesOf(RegRoot::CurrentUser, kKey).at("lastsucremoteupdate");
    EXPECT_EQ(stored.type, platform::RegType::Binary);
    EXPECT_EQ(stored.data, (std::vector<uint8_t> { 8, 7, 6, 5, 4, 3, 2, 1 }));
    EXPECT_EQ(store.ReadLastSuccessfulUpdate(false), when);
    // Writing the user's time leaves the machine's time unset, which still reads as 1 because
    // there is no machine key.
    EXPECT_EQ(store.ReadLastSuccessfulUpdate(true), 1);

    EXPECT_TRUE(store.WriteLastSuccessfulUpdate(true, 99));
    EXPECT_EQ(store.ReadLastSuccessfulUpdate(true), 99);

    FakeRegistry locked;
    locked.DenyWrite(RegRoot::LocalMachine, kKey);
    CRegistryStore lockedStore(locked, clock);
    EXPECT_TRUE(lockedStore.WriteLastSuccessfulUpdate(true, 5)) << "reports success whatever happened";
}

TEST_F(RegistryStoreTest, UpdateIsDueAfterWholeHoursOfTheInterval)
{
    // An update that never happened is due whatever the interval.
    EXPECT_TRUE(store.IsUpdateDue(false, 100000)) << "never updated";

    store.WriteLastSuccessfulUpdate(false, clock.Now());
    struct Case {
        int64_t elapsed;
        int32_t interval;
        bool due;
    };
    // The interval is in hours and an update is due once the elapsed seconds reach interval *
    // 3600: 3599 s at 1 h is not due, 3600 s is. A zero interval is due at once.
    const Case cases[] = {
        { 0, 1, false },
        { 3599, 1, false },
        { 3600, 1, true },
        { 24 * 3600 - 1, 24, false },
        { 24 * 3600, 24, true },
        { 0, 0, true },
    };
    // Each case sets the time from the stored success time rather than adding to the last case's
    // time.
    int64_t start = clock.Now();
    for (const Case& c : cases) {
        clock.Set(start + c.elapsed);
        EXPECT_EQ(store.IsUpdateDue(false, c.interval), c.due) << c.elapsed << "s, every " << c.interval << "h";
    }
}

TEST_F(RegistryStoreTest, UpdateTimeNeverUsesTheOtherUsersHive)
{
    // Elevated configuration for another user still keeps the update time in this user's hive.
    store.WriteProfileIntNew(false, "X", 1, kSid);
    // The SID write made the Users key exist, yet the update time still goes to CurrentUser.
    store.WriteLastSuccessfulUpdate(false, 1234);
    EXPECT_EQ(registry.ValuesOf(RegRoot::Users, kSidKey).count("lastsucremoteupdate"), 0u);
    EXPECT_EQ(registry.ValuesOf(RegRoot::CurrentUser, kKey).count("lastsucremoteupdate"), 1u);
}

TEST_F(RegistryStoreTest, SnapshotAnswersAsTheSingleValueReaders)
{
    // Four states of the user key: absent, filled, unopenable and unreadable.
    enum class Setup { NoKey, Filled, DenyOpen, DenyRead };
    for (Setup setup : { Setup::NoKey, Setup::Filled, Setup::DenyOpen, Setup::DenyRead }) {
        FakeRegistry fresh;
        CRegistryStore s(fresh, clock);
        if (setup != Setup::NoKey) {
            s.WriteProfileStringNew(false, "Text", "value", "");
            s.WriteProfileStringNew(false, "Long", std::string(3000, 'L'), "");
            s.WriteProfileIntNew(false, "Number", -24, "");
            auto key = fresh.CreateKey(RegRoot::CurrentUser, kKey).key;
            key->SetValue("Bytes", platform::MakeBinaryValue({ 1, 2, 3, 4, 5 }));
            key->SetValue("Short", platform::MakeBinaryValue({ 7 }));
            // A five-byte string with an embedded zero byte.
            key->SetValue("Zeroed", platform::MakeStringValue(std::string("ab\0cd", 5)));
        }
        if (setup == Setup::DenyOpen)
            fresh.DenyOpen(RegRoot::CurrentUser, kKey);
        if (setup == Setup::DenyRead)
            fresh.DenyRead(RegRoot::CurrentUser, kKey);

        // Reads the whole key once; each getter must then give what the single-value reader gives
        // for the same name and default.
        CRegistryStore::Snapshot snapshot = s.ReadProfileSnapshot(false, "");
        // Covers short and long texts, a number, binary values of five bytes and one byte, an
        // embedded zero, a missing name and a name that differs only in case.
        for (std::string name : { "Text", "Long", "Number", "Bytes", "Short", "Zeroed", "Missing", "TEXT" }) {
            EXPECT_EQ(snapshot.GetString(name, "dflt"), s.GetProfileStringNew(false, name, "dflt", ""))
                << name << " in setup " << int(setup);
            EXPECT_EQ(snapshot.GetInt(name, 9), s.GetProfileIntNew(false, name, 9, "")) << name << " in setup " << int(setup);
        }
    }
}

TEST_F(RegistryStoreTest, BatchWriteSetsEveryValueAtItsLocation)
{
    std::vector<platform::NamedRegValue> values = { { "A", platform::MakeDwordValue(1) },
        { "B", platform::MakeStringValue("two") } };
    // With a SID the batch goes to that user's key under Users and creates no CurrentUser key.
    EXPECT_TRUE(store.WriteProfileValues(false, values, kSid));
    EXPECT_EQ(store.GetProfileIntNew(false, "A", 0, kSid), 1);
    EXPECT_EQ(store.GetProfileStringNew(false, "B", "", kSid), "two");
    EXPECT_FALSE(registry.HasKey(RegRoot::CurrentUser, kKey));

    registry.DenyWrite(RegRoot::LocalMachine, kKey);
    // A refused machine write makes the batch report failure.
    EXPECT_FALSE(store.WriteProfileValues(true, values, ""));
}

} // namespace
} // namespace qor
