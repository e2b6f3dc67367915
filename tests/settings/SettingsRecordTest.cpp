/*
 * Checks CSettingsRecord's load and save through CRegistryStore over a fake registry. Tests cover
 * the defaults for a fresh user, the AllSettings table, which values a save writes, and round
 * trips. Others cover clamping of font fields and the update interval, and where values live under
 * MakeSettingsCommon or a passed SID. Load builds a new record and fills it from the store on each
 * call, so each call sees the registry as the test left it.
 */
#include "saver/settings/SettingsRecord.h"

#include "saver/settings/RegistryStore.h"
#include "tests/fakes/FakeClock.h"
#include "tests/fakes/FakeRegistry.h"

#include <gtest/gtest.h>

#include <set>

namespace qor {
namespace {

using platform::RegRoot;
using testing::FakeClock;
using testing::FakeRegistry;

constexpr std::string_view kKey = CRegistryStore::kSettingsKey;

class SettingsRecordTest : public ::testing::Test {
protected:
    CSettingsRecord Load()
    {
        CSettingsRecord record;
        record.LoadSettings(store);
        return record;
    }

    FakeRegistry registry;
    FakeClock clock;
    CRegistryStore store { registry, clock };
};

TEST_F(SettingsRecordTest, FreshUserGetsEveryDefault)
{
    CSettingsRecord record = Load();
    EXPECT_EQ(record.m_nChangeTime, 15);
    EXPECT_EQ(record.m_nFontColor, 0x0000FFFF);
    EXPECT_EQ(record.m_nHeight, -24);
    EXPECT_EQ(record.m_nItalic, 255);
    EXPECT_EQ(record.m_strFaceName, "Arial");
    EXPECT_EQ(record.m_strPersonalMessage, "Hit Spacebar to view this page");
    EXPECT_EQ(record.m_strLastUpdateResult, "No data");
    EXPECT_EQ(record.m_nRSCount, 2000);
    EXPECT_EQ(record.m_nUpdateIntervalHours, 24);

    // One checked entry, the splash page shipped with the program.
    const std::string& list = record.m_strClipList;
    // Only the start and the end are compared; the middle holds the splash file's location.
    EXPECT_TRUE(list.starts_with("QORSSL3.00|<<0>>|Tavimo software|file:///")) << list;
    EXPECT_TRUE(list.ends_with("/splash.html|1|")) << list;
}

TEST_F(SettingsRecordTest, TableCoversEveryValueOnceInOrder)
{
    std::set<std::string_view> names;
    for (const SettingInfo& info : AllSettings())
        EXPECT_TRUE(names.insert(info.name).second) << info.name;
    // Names are unique as written, 72 in all, from MakeSettingsCommon first to RSCount last.
    EXPECT_EQ(names.size(), 72u);
    EXPECT_EQ(AllSettings().front().name, "MakeSettingsCommon");
    EXPECT_EQ(AllSettings().back().name, "RSCount");
    EXPECT_NE(FindSetting("changetime"), nullptr) << "names compare without case, as in the registry";
    EXPECT_EQ(FindSetting("NoSuchValue"), nullptr);
}

TEST_F(SettingsRecordTest, SaveWritesSeventyValuesAndLeavesTwoAlone)
{
    // RSCount and LastUpdateResult are not saved with the record, so their stored values must
    // survive a save of changed fields.
    store.WriteProfileIntNew(false, "RSCount", 3, "");
    store.WriteProfileStringNew(false, "LastUpdateResult", "Success - Remote List", "");

    CSettingsRecord record = Load();
    record.m_nRSCount = 9;
    record.m_strLastUpdateResult = "changed";
    // Two saves of the same record each write exactly 70 values, so a save writes whether or not
    // anything changed.
    int before = registry.writes();
    record.SaveSettings(store);
    record.SaveSettings(store);
    EXPECT_EQ(registry.writes() - before, 2 * 70);

    // 69 user values plus the two written at the start; the 70th saved value, MakeSettingsCommon,
    // goes to the machine key.
    EXPECT_EQ(registry.ValuesOf(RegRoot::CurrentUser, kKey).size(), 69u + 2u);
    EXPECT_EQ(registry.ValuesOf(RegRoot::LocalMachine, kKey).size(), 1u) << "MakeSettingsCommon only";
    CSettingsRecord again = Load();
    EXPECT_EQ(again.m_nRSCount, 3);
    EXPECT_EQ(again.m_strLastUpdateResult, "Success - Remote List");
}

TEST_F(SettingsRecordTest, SavedRecordLoadsBackUnchanged)
{
    CSettingsRecord record = Load();
    record.m_nChangeTime = 100000;
    record.m_nHeight = -13;
    record.m_nItalic = 0;
    record.m_strClipList = "QORSSL3.00|<<0>>|a|b|0|";
    record.m_strRemoteUpdateURL = "http://127.0.0.1:8080/qor.cfg";
    record.SaveSettings(store);

    CSettingsRecord loaded = Load();
    for (const SettingInfo& info : AllSettings()) {
        // Settings not saved with the record are skipped; Format gives comparable text for each of
        // the others.
        if (info.savedWithRecord) {
            EXPECT_EQ(info.Format(loaded), info.Format(record)) << info.name;
        }
    }
}

TEST_F(SettingsRecordTest, EmptyListLoadsAsDefaultOtherListsAsStored)
{
    const std::string defaultList = CSettingsRecord().m_strClipList;
    // A list holding only the version header loads as the default list; an older header, a full
    // list and an empty string load unchanged.
    const std::pair<std::string, std::string> cases[] = {
        { "QORSSL3.00|", defaultList },
        { "QORSSL1.00|", "QORSSL1.00|" },
        { "QORSSL3.00|<<0>>|x|y|1|", "QORSSL3.00|<<0>>|x|y|1|" },
        { "", "" },
    };
    for (const auto& [stored, loaded] : cases) {
        store.WriteProfileStringNew(false, "ClipList", stored, "");
        EXPECT_EQ(Load().m_strClipList, loaded) << stored;
    }
}

TEST_F(SettingsRecordTest, FontFieldsAreCutAsTheirBuffersAre)
{
    store.WriteProfileStringNew(false, "FaceName", std::string(40, 'F'), "");
    store.WriteProfileIntNew(false, "Italic", 0x1FF, "");
    store.WriteProfileIntNew(false, "CharSet", 256, "");
    CSettingsRecord record = Load();
    // FaceName is cut to 31 characters, and Italic and CharSet keep only their low byte: 0x1FF
    // becomes 0xFF, 256 becomes 0.
    EXPECT_EQ(record.m_strFaceName, std::string(31, 'F'));
    EXPECT_EQ(record.m_nItalic, 0xFF);
    EXPECT_EQ(record.m_nCharSet, 0);

    record.m_strFaceName = std::string(40, 'G');
    record.SaveSettings(store);
    // A save cuts an overlong face name in the same way.
    EXPECT_EQ(store.GetProfileStringNew(false, "FaceName", "", ""), std::string(31, 'G'));
}

TEST_F(SettingsRecordTest, UpdateIntervalIsAtLeastOneHour)
{
    // Each case is {days, hours, expected}: the interval is days * 24 + hours, at least 1, so 2
    // days 3 hours gives 51 and 0 and 0 gives 1.
    const int cases[][3] = { { 0, 0, 1 }, { 0, 5, 5 }, { 2, 3, 51 }, { 9999, 23, 9999 * 24 + 23 } };
    for (const auto& c : cases) {
        store.WriteProfileIntNew(false, "EditRemoteUpdateDays", c[0], "");
        store.WriteProfileIntNew(false, "EditRemoteUpdateHours", c[1], "");
        EXPECT_EQ(Load().m_nUpdateIntervalHours, c[2]);
    }
}

TEST_F(SettingsRecordTest, MakeSettingsCommonMovesEveryOtherValue)
{
    store.WriteProfileIntNew(false, "ChangeTime", 30, "");
    store.WriteProfileIntNew(true, "ChangeTime", 45, "");
    store.WriteProfileIntNew(false, "MakeSettingsCommon", 1, ""); // ignored: only the machine's counts
    // Without the machine flag, the user's 30 wins.
    EXPECT_EQ(Load().m_nChangeTime, 30);

    // With the flag set in the machine key, loads read the machine's values and saves write them,
    // while the user's 30 stays untouched.
    store.WriteProfileIntNew(true, "MakeSettingsCommon", 1, "");
    CSettingsRecord record = Load();
    EXPECT_EQ(record.m_bMakeSettingsCommon, 1);
    EXPECT_EQ(record.m_nChangeTime, 45);

    record.m_nChangeTime = 50;
    record.SaveSettings(store);
    EXPECT_EQ(store.GetProfileIntNew(true, "ChangeTime", 0, ""), 50);
    EXPECT_EQ(store.GetProfileIntNew(false, "ChangeTime", 0, ""), 30);
}

TEST_F(SettingsRecordTest, PassedSidSelectsThatUsersHive)
{
    const std::string sid = "S-1-22-1-1001";
    CSettingsRecord record;
    // PassedTextSID sends both load and save to that user's key under Users, and no CurrentUser
    // key is made.
    record.PassedTextSID = sid;
    record.LoadSettings(store);
    record.m_nChangeTime = 77;
    record.SaveSettings(store);
    EXPECT_EQ(store.GetProfileIntNew(false, "ChangeTime", 0, sid), 77);
    EXPECT_FALSE(registry.HasKey(RegRoot::CurrentUser, kKey));
}

TEST_F(SettingsRecordTest, RefusedKeyGivesAccessDeniedTextsAndDefaultNumbers)
{
    store.WriteProfileIntNew(false, "ChangeTime", 30, "");
    // With the key refused, texts load as "Access Denied" and numbers as their defaults, even
    // though 30 was stored.
    registry.DenyOpen(RegRoot::CurrentUser, kKey);
    CSettingsRecord record = Load();
    EXPECT_EQ(record.m_strClipList, "Access Denied");
    EXPECT_EQ(record.m_strFaceName, "Access Denied");
    EXPECT_EQ(record.m_nChangeTime, 15);
}

} // namespace
} // namespace qor
