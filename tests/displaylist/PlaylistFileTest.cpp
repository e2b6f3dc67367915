/*
 * Tests SavePlaylist and LoadPlaylist, which move stored display-list text between the settings
 * record and a file, and PlaylistFolder. Each call returns a PlaylistOutcome with an ok flag and,
 * in order, the messages a user would see, so tests compare them whole. Saving writes
 * record.m_strClipList as it is, so the list is built with BuildText first. Loading fills a
 * CClipList by appending or replacing, and a rejected file leaves its rows as they were. Files
 * live in a TempDir and are written and read as raw bytes.
 */
#include "saver/displaylist/PlaylistFile.h"

#include "saver/displaylist/ClipList.h"
#include "saver/settings/RegistryStore.h"
#include "saver/settings/SettingsRecord.h"
#include "tests/fakes/FakeClock.h"
#include "tests/fakes/FakeRegistry.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qor {
namespace {

using testing::FakeClock;
using testing::FakeRegistry;
using testing::TempDir;
using Icon = UserMessage::Icon;

std::string ReadBytes(const std::filesystem::path& path)
{
    // Binary mode returns every byte unchanged, zero bytes and line ends included.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

void WriteBytes(const std::filesystem::path& path, std::string_view bytes)
{
    // Binary mode writes the bytes exactly, so tests control headers, zero bytes and line ends.
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), std::streamsize(bytes.size()));
}

class PlaylistFileTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) { return (dir / name).string(); }

    TempDir dir;
    FakeRegistry registry;
    FakeClock clock;
    CRegistryStore store { registry, clock };
    CSettingsRecord record;
    CClipList list { record, store };
};

TEST_F(PlaylistFileTest, SavingWritesTheStoredListByteForByte)
{
    // BuildText of an empty list leaves just the header, which is what the file receives.
    list.BuildText();
    std::string path = Path("empty.qor");
    PlaylistOutcome outcome = SavePlaylist(path, record);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(ReadBytes(path), "QORSSL3.00|");
    ASSERT_EQ(outcome.messages.size(), 1u);
    EXPECT_EQ(outcome.messages[0], (UserMessage { "Success!", Icon::Information, "The list has been saved to " + path }));

    // A byte outside ASCII in a name is written through unchanged.
    record.m_strClipList = "QORSSL3.00|<<0>>|Caf\xe9|http://c/|1|";
    EXPECT_TRUE(SavePlaylist(path, record).ok);
    EXPECT_EQ(ReadBytes(path), record.m_strClipList) << "an existing file is replaced";
}

// A path in a folder that does not exist gives two messages: one saying the file cannot be
// created, then a general save error.
TEST_F(PlaylistFileTest, SavingWhereNoFileCanBeCreatedSaysSoTwice)
{
    std::string path = Path("missing-folder/list.qor");
    PlaylistOutcome outcome = SavePlaylist(path, record);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.messages, (std::vector<UserMessage> { { "", Icon::None, "Unable to create the file!" },
                                    { "Error", Icon::Error, "An error occured saving " + path } }));
}

TEST_F(PlaylistFileTest, LoadingAppendsOrReplaces)
{
    std::string path = Path("two.qor");
    WriteBytes(path, "QORSSL3.00|<<0>>|a|u0|1|<<1>>|b|u1|0|");
    list.FillFromText("QORSSL3.00|<<0>>|old|x|1|");
    list.OnRowSelected(0);

    // Loading with replace false appends the file's rows and keeps the current selection; a second
    // load appends them again.
    PlaylistOutcome appended = LoadPlaylist(path, list, false);
    EXPECT_TRUE(appended.ok);
    EXPECT_EQ(appended.messages, (std::vector<UserMessage> { { "Success!", Icon::Information, "The list has been loaded." } }));
    EXPECT_EQ(list.RowCount(), 3u);
    EXPECT_EQ(list.Selected(), 0) << "appending keeps the selection";
    EXPECT_TRUE(LoadPlaylist(path, list, false).ok);
    EXPECT_EQ(list.RowCount(), 5u);

    // With replace true, the file's two rows replace all five.
    EXPECT_TRUE(LoadPlaylist(path, list, true).ok);
    EXPECT_EQ(list.RowCount(), 2u);
    EXPECT_EQ(list.Rows()[0].name, "a");
}

TEST_F(PlaylistFileTest, OlderFormFileIsSavedBackInTheCurrentForm)
{
    std::string path = Path("old.qor");
    WriteBytes(path, "QORSSL1.00|Home|http://h/|1|");
    // A version 1.00 file loads, and after BuildText it saves back with the current header and
    // fresh keys.
    EXPECT_TRUE(LoadPlaylist(path, list, true).ok);
    list.BuildText();
    EXPECT_TRUE(SavePlaylist(path, record).ok);
    EXPECT_EQ(ReadBytes(path), "QORSSL3.00|<<0>>|Home|http://h/|1|");
}

TEST_F(PlaylistFileTest, FilesThatAreNoListLeaveTheRowsAlone)
{
    list.FillFromText("QORSSL3.00|<<0>>|keep|x|1|");
    std::string binary;
    // Generated bytes from 1 to 251, none of them zero.
    for (int i = 1; i < 3000; ++i)
        binary.push_back(char(i * 37 % 251 + 1));
    struct Case {
        std::string name;
        std::string bytes;
    };
    // The header must match exactly and stand first. Lower case, a leading byte-order mark or zero
    // byte, a cut header, an empty file and binary bytes are each refused in both modes.
    const Case cases[] = {
        { "lower.qor", "qorssl3.00|<<0>>|a|u|1|" },
        { "binary.qor", binary },
        { "empty.qor", "" },
        { "short.qor", "QORSS" },
        { "bom.qor", "\xEF\xBB\xBFQORSSL3.00|" },
        { "zero.qor", std::string("\0QORSSL3.00|", 12) },
    };
    for (const Case& c : cases) {
        std::string path = Path(c.name);
        WriteBytes(path, c.bytes);
        for (bool replace : { false, true }) {
            PlaylistOutcome outcome = LoadPlaylist(path, list, replace);
            EXPECT_FALSE(outcome.ok) << c.name;
            EXPECT_EQ(outcome.messages, (std::vector<UserMessage> {
                                            { "Error", Icon::Error, "The file " + path + " is not a valid file list." },
                                            { "Error", Icon::Error, "An error occured loading the list." } }))
                << c.name;
            ASSERT_EQ(list.RowCount(), 1u) << c.name;
            EXPECT_EQ(list.Rows()[0].name, "keep") << c.name;
        }
    }
    // Paths that cannot be read as a file, such as a missing file, a folder or /dev/zero, give
    // only the general loading message, and the rows stay.
    for (std::string path : { Path("absent.qor"), dir.path().string(), std::string("/dev/zero") }) {
        PlaylistOutcome unreadable = LoadPlaylist(path, list, true);
        EXPECT_EQ(unreadable.messages,
            (std::vector<UserMessage> { { "Error", Icon::Error, "An error occured loading the list." } }))
            << path;
        EXPECT_EQ(list.RowCount(), 1u);
    }
}

// A 100 MB playlist was once taken whole: millions of rows, and every later read of the settings
// slowed to seconds. The limit holds for the file and for the list it would make.
TEST_F(PlaylistFileTest, ListsLongerThanTheLimitLeaveTheRowsAlone)
{
    const std::string entry = "<<0>>|n|http://x/|1|";
    std::string half = "QORSSL3.00|";
    // half grows to just over half the limit, so it fits alone but two copies exceed it.
    while (half.size() + entry.size() <= kMaxListTextBytes / 2 + 100)
        half += entry;
    std::string whole = half;
    // whole passes the limit on its own, so it is refused even when replacing.
    while (whole.size() <= kMaxListTextBytes)
        whole += entry;
    WriteBytes(Path("half.qor"), half);
    WriteBytes(Path("whole.qor"), whole);
    const UserMessage tooLong { "Error", Icon::Error,
        "The file " + Path("whole.qor") + " would make the display list longer than 1024000 bytes." };
    const UserMessage failed { "Error", Icon::Error, "An error occured loading the list." };

    list.FillFromText("QORSSL3.00|<<0>>|keep|x|1|");
    for (bool replace : { false, true }) {
        PlaylistOutcome outcome = LoadPlaylist(Path("whole.qor"), list, replace);
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.messages, (std::vector<UserMessage> { tooLong, failed }));
        EXPECT_EQ(list.RowCount(), 1u);
    }

    ASSERT_TRUE(LoadPlaylist(Path("half.qor"), list, true).ok);
    size_t rows = list.RowCount();
    // The limit applies to the list the load would make, so appending half to half fails while
    // rows stay unchanged.
    EXPECT_FALSE(LoadPlaylist(Path("half.qor"), list, false).ok) << "appended twice it is too long";
    EXPECT_EQ(list.RowCount(), rows);
    EXPECT_TRUE(LoadPlaylist(Path("half.qor"), list, true).ok) << "replacing with it is fine";
}

TEST_F(PlaylistFileTest, ReadingStopsAtAZeroByte)
{
    std::string path = Path("zero-inside.qor");
    // The zero byte sits after the first entry, and the length of 37 keeps it and the bytes after
    // it in the file.
    WriteBytes(path, std::string("QORSSL3.00|<<0>>|a|u|1|\0<<1>>|b|v|1|", 37));
    EXPECT_TRUE(LoadPlaylist(path, list, false).ok);
    // Reading ends at the zero byte, so only the entry before it loads.
    EXPECT_EQ(list.RowCount(), 1u);
}

TEST(PlaylistFolderTest, FolderWithoutTheLastSeparator)
{
    // The folder is everything before the last backslash or slash; a bare file name gives an empty
    // folder.
    EXPECT_EQ(PlaylistFolder("C:\\Lists\\mine.qor"), "C:\\Lists");
    EXPECT_EQ(PlaylistFolder("/home/ann/mine.qor"), "/home/ann");
    EXPECT_EQ(PlaylistFolder("mine.qor"), "");
}

} // namespace
} // namespace qor
