/*
 * Checks how CRemoteRegistry turns a CSettingsRecord into configuration text and reads such text
 * back into a record. The fixture builds one record with a bar-laden clip list and a few
 * non-default values, wired to an in-memory registry through CRegistryStore. Tests cover the field
 * order and checksum of BuildConfigText, and the three results of ApplyConfigText with and without
 * the checksum check. They also cover per-kind value parsing, damaged and truncated input, texts
 * that cannot be written, and where LastRemoteCRC is stored. Snapshot compares whole records, and
 * FileWithBody produces bodies with a valid checksum.
 */
#include "saver/remote/RemoteRegistry.h"

#include "saver/remote/Crc32.h"
#include "saver/settings/RegistryStore.h"
#include "saver/settings/SettingsRecord.h"
#include "tests/fakes/FakeClock.h"
#include "tests/fakes/FakeRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor {
namespace {

using testing::FakeClock;
using testing::FakeRegistry;

// Every setting as text, to see that nothing moved.
std::string Snapshot(const CSettingsRecord& record)
{
    std::string text;
    // Covers every entry of the settings table, so any setting that moves shows up as a changed
    // line.
    for (const SettingInfo& info : AllSettings())
        text += std::string(info.name) + "=" + info.Format(record) + "\n";
    return text;
}

// A file around a hand-written body, with its right checksum.
std::string FileWithBody(std::string_view body)
{
    // The checksum is Crc32 of the body alone, in decimal, between the end marker and a final bar.
    return "QOR-CFG-400-START|" + std::string(body) + "QOR-CFG-400-END|" + std::to_string(Crc32(body)) + "|";
}

class RemoteRegistryTest : public ::testing::Test {
protected:
    RemoteRegistryTest()
    {
        // The list holds bars of its own, so it can only travel with its length in front, as
        // ClipList|<length>|<text>|.
        record.m_strClipList = "QORSSL3.00|<<0>>|News|http://news/|1|<<1>>||c:\\a.jpg|0|";
        record.m_strCurrentIndex = "<<1>>";
        record.m_nHeight = -24;
        // Height is negative so that its unsigned 32-bit spelling can be checked.
        record.m_strSetPassword = "0AA6FFD20BF3C79B";
        record.m_strPersonalMessage = "Hello";
    }

    // With false it reads the location used while MakeSettingsCommon is 0; "(none)" marks a value
    // never written.
    std::string StoredCrc() { return store.GetProfileStringNew(false, "LastRemoteCRC", "(none)", ""); }

    FakeRegistry registry;
    FakeClock clock;
    CRegistryStore store { registry, clock };
    CSettingsRecord record;
    // Reads and writes the same record and store as the fixture, so applied files show up in both.
    CRemoteRegistry remote { record, store };
};

TEST_F(RemoteRegistryTest, WrittenFileHasTheTableOrderAndChecksum)
{
    std::string text = remote.BuildConfigText();
    ASSERT_TRUE(text.starts_with("QOR-CFG-400-START|MakeSettingsCommon|0|ClipList|"
                                 + std::to_string(record.m_strClipList.size()) + "|" + record.m_strClipList
                                 + "|BackColor|0|Change|1|"));
    // -24 is written as its 32-bit two's-complement value, 2^32 - 24 = 4294967272.
    EXPECT_NE(text.find("|Height|4294967272|"), std::string::npos);
    EXPECT_NE(text.find("|Italic|255|"), std::string::npos);
    EXPECT_NE(text.find("|SetPassword|0AA6FFD20BF3C79B|"), std::string::npos);
    EXPECT_NE(text.find("|DirSyncRemoteDir||KeepSiteData|1|DownloadManagerPort|6800|QOR-CFG-400-END|"), std::string::npos);
    // The download manager's secret stays on the machine: a configuration file is served in the clear.
    for (std::string_view absent : { "|EnableRemoteUpdate|", "|RemoteUpdateURL|", "|LastUpdateResult|", "|RSCount|",
             "|DownloadManagerSecret|" })
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;

    // The body starts after the 18-character start marker and ends where "QOR-CFG-400-END|"
    // begins.
    size_t bodyStart = text.find('|') + 1;
    size_t bodyEnd = text.find("QOR-CFG-400-END|");
    // The end marker is 16 characters long; the checksum runs from there to just before the
    // closing bar.
    std::string checksum = text.substr(bodyEnd + 16, text.size() - bodyEnd - 17);
    EXPECT_EQ(checksum, std::to_string(Crc32(std::string_view(text).substr(bodyStart, bodyEnd - bodyStart))));
    EXPECT_TRUE(text.ends_with("|"));
}

TEST_F(RemoteRegistryTest, FileCarriesItsSettingsInTheirFixedOrder)
{
    // Peers read files by position as much as by name: the order never changes, and a setting
    // added later goes after the first 65, where older readers skip a name they do not know.
    const std::vector<std::string> expected = { "MakeSettingsCommon", "ClipList", "BackColor", "Change", "ChangeTime",
        "CharSet", "CheckRefresh", "CurrentIndex", "DateFormat", "DateLanguage", "DefaultSize", "DispCustErrorMsg",
        "EditHours", "EditMinutes", "EditRemoteUpdateDays", "EditRemoteUpdateHours", "EditSeconds", "UseOneMonitor",
        "EnableIPP", "ErrorPageLocation", "FaceName", "FloatSpeed", "FontColor", "Height", "IgnoreMouse",
        "ImageLastDir", "ImageShrink", "ImageStretch", "Italic", "LastRemoteMessage", "LastSaveListDir", "Movement",
        "PersonalMessage", "PitchAndFamily", "PwdProvider", "RandomSpeed", "RemoteMessage", "Resume", "ShowDate",
        "ShowElapsedTime", "ShowFileName", "ShowGetRight", "ShowLocation", "ShowPersonalMessage",
        "ShowRemoteMessage", "ShowTicker", "TickerSpeed", "ShowTime", "TimeFormat", "Underline", "UseMovement",
        "Weight", "OnlyAdminCanConfigure", "RequirePassword", "NoLockedDialog", "SetPassword", "ScrollStep",
        "EnableAutoScroll", "EditScrollSpeed", "AtBottom", "NoCRCCheck", "EnableDirSync", "DirSyncNoDelete",
        "DirSyncLocalDir", "DirSyncRemoteDir", "KeepSiteData", "DownloadManagerPort" };

    std::string text = remote.BuildConfigText();
    // Skips the start marker so that the first field read is the first setting name.
    std::string_view rest = std::string_view(text).substr(text.find('|') + 1);
    std::vector<std::string> names;
    // Returns the text up to the next bar and consumes that bar as well.
    auto next = [&] {
        size_t bar = rest.find('|');
        std::string_view field = rest.substr(0, bar);
        rest.remove_prefix(bar + 1);
        return field;
    };
    for (std::string_view name = next(); name != "QOR-CFG-400-END"; name = next()) {
        names.emplace_back(name);
        if (name == "ClipList") {
            size_t length = std::stoul(std::string(next()));
            // Skips the list's text together with the bar that follows it, since the text may
            // itself hold bars.
            rest.remove_prefix(length + 1);
        } else {
            next();
        }
    }
    EXPECT_EQ(names, expected);
}

TEST_F(RemoteRegistryTest, ApplyingOwnFileGivesZeroThenTwoAndChangesNothing)
{
    std::string text = remote.BuildConfigText();
    std::string before = Snapshot(record);
    // The store holds no earlier checksum, so the first apply goes through even though every value
    // stays the same.
    EXPECT_EQ(remote.ApplyConfigText(false, text), CRemoteRegistry::kApplied);
    EXPECT_EQ(Snapshot(record), before);
    EXPECT_EQ(remote.ApplyConfigText(false, text), CRemoteRegistry::kSameAsLast);
    EXPECT_EQ(Snapshot(record), before);
    // Pulls the checksum out from between the last two bars of the text.
    EXPECT_EQ(StoredCrc(), text.substr(text.rfind('|', text.size() - 2) + 1, text.size() - text.rfind('|', text.size() - 2) - 2));
    EXPECT_EQ(remote.ApplyConfigText(true, text), CRemoteRegistry::kApplied) << "without the check, never 2";
}

TEST_F(RemoteRegistryTest, OneChangedByteFailsTheCheckButAppliesWithoutIt)
{
    std::string text = remote.BuildConfigText();
    // Points at the H of Hello, so the body reads Jello while the checksum still belongs to Hello.
    size_t at = text.find("|Hello|") + 1;
    text[at] = 'J';
    std::string before = Snapshot(record);
    EXPECT_EQ(remote.ApplyConfigText(false, text), CRemoteRegistry::kBadChecksum);
    EXPECT_EQ(Snapshot(record), before);
    EXPECT_EQ(StoredCrc(), "(none)") << "a rejected file leaves LastRemoteCRC alone";

    EXPECT_EQ(remote.ApplyConfigText(true, text), CRemoteRegistry::kApplied);
    EXPECT_EQ(record.m_strPersonalMessage, "Jello");
    // The stored checksum is computed over the body that was received, not taken from the checksum
    // field of the file.
    EXPECT_EQ(StoredCrc(), std::to_string(Crc32(text.substr(18, text.find("QOR-CFG-400-END|") - 18))));
}

TEST_F(RemoteRegistryTest, ValuesAreReadByTheirKind)
{
    struct Case {
        std::string body;
        std::string setting;
        std::string expected;
    };
    const Case cases[] = {
        { "Height|4294967272|", "Height", "-24" },
        { "Height|-13|", "Height", "-13" },
        { "Height|  +7px|", "Height", "7" },
        { "Height|junk|", "Height", "0" },
        { "Height|4294967296|", "Height", "0" },
        { "Height|99999|", "Height", "-24" }, // the not-given value
        { "Italic|513|", "Italic", "1" },
        { "FaceName|0123456789012345678901234567890123|", "FaceName", "0123456789012345678901234567890" },
        { "PersonalMessage|Not Set|", "PersonalMessage", "Hello" },
        { "PersonalMessage||", "PersonalMessage", "" },
        { "RemoteUpdateURL|http://new/cfg|", "RemoteUpdateURL", "http://new/cfg" },
        { "EnableRemoteUpdate|1|", "EnableRemoteUpdate", "0" },
        { "ListPath|c:\\x|ChangeTime|9|", "ChangeTime", "9" },
        { "ChangeTime|9|ChangeTime|11|", "ChangeTime", "11" },
        { "KeepSiteData|0|", "KeepSiteData", "0" },
        { "DownloadManagerPort|6801|", "DownloadManagerPort", "6801" },
        // A file cannot hand the download manager's secret to every reader, nor change it.
        { "DownloadManagerSecret|planted|ChangeTime|9|", "DownloadManagerSecret", "" },
        // A name from a newer writer is skipped with its value, as older readers skip KeepSiteData.
        { "SomeLaterSetting|1|ChangeTime|9|", "ChangeTime", "9" },
        { "ClipList|17|QORSSL3.00|<<0>>||Change|0|", "ClipList", "QORSSL3.00|<<0>>|" },
        { "ClipList|17|QORSSL3.00|<<0>>||Change|0|", "Change", "0" },
    };
    for (const Case& c : cases) {
        // A fresh record for each case keeps one case from leaking into the next, while the store
        // is shared.
        CSettingsRecord fresh;
        fresh.m_strPersonalMessage = "Hello";
        CRemoteRegistry applier(fresh, store);
        // The true argument skips the checksum comparison, so the two identical ClipList bodies
        // both apply rather than the second being reported as the same as last.
        EXPECT_EQ(applier.ApplyConfigText(true, FileWithBody(c.body)), CRemoteRegistry::kApplied) << c.body;
        // Format gives each setting's stored text. 4294967296 is one past the 32-bit range and
        // reads as 0; 513 comes back as 1, which is 513 modulo 256; FaceName is cut to 31
        // characters.
        EXPECT_EQ(FindSetting(c.setting)->Format(fresh), c.expected) << c.body;
    }
}

TEST_F(RemoteRegistryTest, DamagedFilesNeverCostTheStoredList)
{
    const std::string list = record.m_strClipList;
    std::string written = remote.BuildConfigText();
    std::string binary;
    // The step 7919 is odd, so the low byte runs through all 256 values in turn: 5000 bytes of
    // binary noise.
    for (int i = 0; i < 5000; ++i)
        binary.push_back(char((i * 7919) & 0xFF));
    const std::string cases[] = {
        "",
        "|",
        "QOR-CFG",
        "QOR-CFG-400-START|ClipList|999|QORSSL3.00|<<0>>|x|y|1|QOR-CFG-400-END|0|",
        "QOR-CFG-400-START|ClipList|-5|QORSSL3.00|QOR-CFG-400-END|0|",
        "QOR-CFG-400-START|ClipList|lots|QORSSL3.00|QOR-CFG-400-END|0|",
        written.substr(0, written.size() / 2),
        written.substr(0, 40),
        binary,
        "QOR-CFG-400-START|ClipList|",
    };
    for (const std::string& text : cases) {
        record.m_strClipList = list;
        // The result is ignored; only the clip list surviving matters.
        remote.ApplyConfigText(true, text);
        EXPECT_EQ(record.m_strClipList, list) << text.substr(0, 80);
        // The trailing x spoils every checksum, so each damaged text must be refused whenever the
        // check is on.
        EXPECT_EQ(remote.ApplyConfigText(false, text + "x"), CRemoteRegistry::kBadChecksum);
    }
}

TEST_F(RemoteRegistryTest, TruncatedFileAppliesTheEntriesBeforeTheBreak)
{
    std::string text = FileWithBody("ChangeTime|33|Change|0|PersonalMessage|Bye|Height|5|");
    // Everything from the end marker on is cut away.
    std::string truncated = text.substr(0, text.find("QOR-CFG-400-END"));
    EXPECT_EQ(remote.ApplyConfigText(false, truncated), CRemoteRegistry::kBadChecksum);
    // With the check off, the entries read before the missing end marker still take effect.
    EXPECT_EQ(remote.ApplyConfigText(true, truncated), CRemoteRegistry::kApplied);
    EXPECT_EQ(record.m_nChangeTime, 33);
    EXPECT_EQ(record.m_nChange, 0);
    EXPECT_EQ(record.m_nHeight, -24) << "the last two fields were taken for the markers";
}

TEST_F(RemoteRegistryTest, TextsHoldingTheSeparatorCannotTravel)
{
    // An empty name means every setting can be written.
    EXPECT_EQ(remote.UnwritableSetting(), "");
    record.m_strClipList = "QORSSL3.00|<<0>>|a|b|1|";
    EXPECT_EQ(remote.UnwritableSetting(), "") << "the list travels by its length";
    record.m_strPersonalMessage = "left|right";
    EXPECT_EQ(remote.UnwritableSetting(), "PersonalMessage");
    // Expects an empty result for a path inside a folder that does not exist while PersonalMessage
    // holds a bar.
    EXPECT_EQ(remote.WriteConfigFile("/nonexistent-folder/never-written.cfg"), "");
}

TEST_F(RemoteRegistryTest, LineBreakAfterTheFileFailsTheCheck)
{
    // Bytes after the closing bar are enough to fail the check.
    std::string text = remote.BuildConfigText() + "\r\n";
    EXPECT_EQ(remote.ApplyConfigText(false, text), CRemoteRegistry::kBadChecksum);
}

TEST_F(RemoteRegistryTest, LastRemoteCRCGoesWhereTheAppliedRecordLives)
{
    std::string text = FileWithBody("MakeSettingsCommon|1|");
    // The record's own MakeSettingsCommon decides where LastRemoteCRC goes once the file sets it
    // to 1.
    EXPECT_EQ(remote.ApplyConfigText(false, text), CRemoteRegistry::kApplied);
    EXPECT_EQ(record.m_bMakeSettingsCommon, 1);
    EXPECT_EQ(store.GetProfileStringNew(true, "LastRemoteCRC", "", ""), std::to_string(Crc32("MakeSettingsCommon|1|")));
    EXPECT_EQ(StoredCrc(), "(none)");
}

TEST_F(RemoteRegistryTest, LargeFileIsReadInOnePass)
{
    std::string body;
    // Each round adds 326 bytes, so about 30,675 rounds exceed ten million bytes before the final
    // ChangeTime.
    while (body.size() < 10'000'000)
        body += "PersonalMessage|" + std::string(200, 'm') + "|Unknown|" + std::string(100, 'u') + "|";
    body += "ChangeTime|77|";
    EXPECT_EQ(remote.ApplyConfigText(false, FileWithBody(body)), CRemoteRegistry::kApplied);
    EXPECT_EQ(record.m_nChangeTime, 77);
}

} // namespace
} // namespace qor
