/*
 * Tests FileRegistry, which keeps registry keys as folders of text files in the registry-export
 * format, through CRegistryStore as the saver uses it. Each key folder holds a values file and a
 * lock file under one of three roots: the current user, the machine, and per-user hives named by
 * SID. The tests cover the file's text, exact round trips, damaged and oversized files, writers in
 * other processes racing or killed midway, access denied for other users, and the permissions and
 * ownership of what is written. The last group runs only as root and checks that links another
 * user plants in folders they control never make a write land outside those folders.
 */
#include "platform/linux/FileRegistry.h"
#include "platform/linux/RegFileFormat.h"

#include "saver/settings/RegistryStore.h"
#include "saver/settings/SettingsRecord.h"
#include "tests/fakes/FakeClock.h"
#include "tests/support/TempDir.h"
#include "tests/support/Unprivileged.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <algorithm>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qor {
namespace {

namespace fs = std::filesystem;
using platform::FileRegistry;
using platform::RegRoot;
using testing::FakeClock;
using testing::TempDir;

constexpr std::string_view kKey = CRegistryStore::kSettingsKey;

// Reads the whole file as bytes; a missing file gives an empty string.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class FileRegistryTest : public ::testing::Test {
protected:
    // The folder path of the settings key under a root, one folder per key part.
    fs::path KeyFolder(const fs::path& root) const
    {
        return root / "Software" / "Brenlow Software" / "Qorvane" / "Qorvane Screen Saver";
    }
    fs::path UserValues() const { return KeyFolder(roots.currentUser) / FileRegistry::kValuesFileName; }

    TempDir dir;
    // Current user, machine and per-user roots, each under the temporary folder and removed with
    // it.
    FileRegistry::Roots roots { dir / "user", dir / "machine", dir / "users" };
    FileRegistry registry { roots };
    FakeClock clock;
    // The fake clock is passed to the store; these tests do not advance it.
    CRegistryStore store { registry, clock };
};

TEST_F(FileRegistryTest, ValuesFileIsReadableRegistryExportText)
{
    store.WriteProfileIntNew(false, "ChangeTime", 15, "");
    store.WriteProfileIntNew(false, "Height", -24, "");
    store.WriteProfileStringNew(false, "FaceName", "Arial \"Bold\" C:\\x", "");
    store.WriteLastSuccessfulUpdate(false, 0x10);

    // Numbers are written as eight hex digits (15 is 0000000f, -24 is ffffffe8), quotes and
    // backslashes in texts are escaped, and the update time becomes eight little-endian bytes
    // (0x10 is 10,00,00,00,00,00,00,00).
    EXPECT_EQ(ReadFile(UserValues()),
        "Windows Registry Editor Version 5.00\n\n"
        "[HKEY_CURRENT_USER\\Software\\Brenlow Software\\Qorvane\\Qorvane Screen Saver]\n"
        "\"ChangeTime\"=dword:0000000f\n"
        "\"Height\"=dword:ffffffe8\n"
        "\"FaceName\"=\"Arial \\\"Bold\\\" C:\\\\x\"\n"
        "\"LastSucRemoteUpdate\"=hex:10,00,00,00,00,00,00,00\n");
}

TEST_F(FileRegistryTest, TextsRoundTripExactly)
{
    std::string longText;
    for (int i = 0; longText.size() < 2000; ++i)
        longText += "entry " + std::to_string(i) + "|";
    longText.resize(2000);
    const std::string cases[] = {
        "",
        longText,
        "Zürich — 東京 — ½ ✓",
        "line one\nline two\r\n\ttabbed",
        std::string("\x01\x7f\xff\xfe", 4),
        "trailing backslash \\",
        "\"quoted\"",
    };
    for (const std::string& text : cases) {
        ASSERT_TRUE(store.WriteProfileStringNew(false, "Text", text, ""));
        // A new registry and store for each read, so the value must come back from the file
        // itself.
        FileRegistry reopened(roots); // nothing is cached between instances
        CRegistryStore other(reopened, clock);
        EXPECT_EQ(other.GetProfileStringNew(false, "Text", "dflt", ""), text);
    }
}

TEST_F(FileRegistryTest, DamagedFilesYieldWhatCanBeReadAndKeepItOnTheNextWrite)
{
    const std::string good = "\"Good\"=dword:00000007\n\"Name\"=\"kept\"\n";
    // Each case adds one kind of damage after two good lines; a line's value is either read whole
    // or not at all.
    const std::string cases[] = {
        good + "\"Truncated\"=\"no closing quo",
        good + "\"Cut\"=dword:000",
        good + std::string("\0\xff\x13garbage\0\n", 12) + "[weird]\n",
        good + "\"Bad\"=hex:zz,01\n\"Odd\"=unknown:1\nnot a value line\n",
        good + "\"Dup\"=dword:00000001\n\"DUP\"=dword:00000002\n",
    };
    for (const std::string& text : cases) {
        fs::create_directories(KeyFolder(roots.currentUser));
        // Writes the damaged text straight over the values file, and the next read must parse it.
        std::ofstream(UserValues(), std::ios::binary | std::ios::trunc) << text;

        EXPECT_EQ(store.GetProfileIntNew(false, "Good", 0, ""), 7);
        EXPECT_EQ(store.GetProfileStringNew(false, "Name", "", ""), "kept");
        EXPECT_EQ(store.GetProfileStringNew(false, "Truncated", "dflt", ""), "dflt");
        EXPECT_EQ(store.GetProfileIntNew(false, "Cut", 3, ""), 3);

        // A write keeps every value that could be read, not only the new one.
        ASSERT_TRUE(store.WriteProfileIntNew(false, "New", 1, ""));
        EXPECT_EQ(store.GetProfileIntNew(false, "Good", 0, ""), 7);
        EXPECT_EQ(store.GetProfileStringNew(false, "Name", "", ""), "kept");
        EXPECT_EQ(store.GetProfileIntNew(false, "New", 0, ""), 1);
    }
    // Names match without regard to case: "Dup", "DUP" and "dup" are the same value, and the later
    // line's 2 is kept.
    EXPECT_EQ(store.GetProfileIntNew(false, "dup", 0, ""), 2) << "the last of duplicated names wins";
}

// A values file beyond any real key (anyone may write the machine's after QORElev) is not read
// into memory: its values read as defaults and no write replaces it.
TEST_F(FileRegistryTest, OversizedValuesFileIsNeitherReadNorReplaced)
{
    fs::create_directories(KeyFolder(roots.currentUser));
    {
        std::ofstream out(UserValues(), std::ios::binary);
        out << "\"Good\"=dword:00000007\n\"Pad\"=\"";
        // The padding value alone is kMaxFileBytes long, so the file is larger than the limit.
        out << std::string(platform::RegFileFormat::kMaxFileBytes, 'x') << "\"\n";
    }
    auto size = fs::file_size(UserValues());

    // The good value ahead of the padding is not read either; the whole file is passed over.
    EXPECT_EQ(store.GetProfileIntNew(false, "Good", 0, ""), 0);
    EXPECT_FALSE(store.WriteProfileIntNew(false, "New", 1, ""));
    // The failed write leaves the file's size as it was.
    EXPECT_EQ(fs::file_size(UserValues()), size);
}

TEST_F(FileRegistryTest, TwoProcessesWritingAtOnceLoseNothing)
{
    constexpr int kEach = 200;
    // Each child writes 200 distinct names through its own registry instance, so only the files
    // are shared between them.
    auto writer = [&](int process) {
        return [&, process] {
            FileRegistry own(roots);
            CRegistryStore s(own, clock);
            for (int i = 0; i < kEach; ++i) {
                if (!s.WriteProfileIntNew(false, "P" + std::to_string(process) + "_" + std::to_string(i), i, ""))
                    return 1;
            }
            return 0;
        };
    };
    pid_t children[2];
    for (int p = 0; p < 2; ++p) {
        children[p] = ::fork();
        ASSERT_GE(children[p], 0);
        if (children[p] == 0)
            ::_exit(writer(p)());
    }
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    auto key = registry.OpenKey(RegRoot::CurrentUser, kKey).key;
    ASSERT_TRUE(key);
    // Exactly 400 names: a write that did not take in the other process's values would lose some
    // of them.
    EXPECT_EQ(key->ValueNames().size(), size_t(2 * kEach));
    for (int p = 0; p < 2; ++p) {
        for (int i = 0; i < kEach; ++i)
            EXPECT_EQ(store.GetProfileIntNew(false, "P" + std::to_string(p) + "_" + std::to_string(i), -1, ""), i);
    }
}

TEST_F(FileRegistryTest, WriterKilledMidwayLeavesEachValueOldOrNew)
{
    // Long values make each replacement of the file take long enough for a kill to fall in its
    // middle.
    const std::string olds(200000, 'o'), news(200000, 'n');
    for (int v = 0; v < 4; ++v)
        store.WriteProfileStringNew(false, "V" + std::to_string(v), olds, "");

    for (int round = 0; round < 5; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            FileRegistry own(roots);
            CRegistryStore s(own, clock);
            // The child writes until killed, alternating each value between old and new text, and
            // never returns.
            for (int i = 0;; ++i)
                s.WriteProfileStringNew(false, "V" + std::to_string(i % 4), (i / 4) % 2 ? olds : news, "");
        }
        // A different delay for each round puts the kill at different points of a write.
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + 7 * round));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        for (int v = 0; v < 4; ++v) {
            std::string value = store.GetProfileStringNew(false, "V" + std::to_string(v), "missing", "");
            // A missing value, or one mixing old and new bytes, would mean a reader saw a
            // half-written file.
            EXPECT_TRUE(value == olds || value == news) << "value " << v << " has " << value.size() << " bytes";
        }
    }
    // The next write sweeps away what the killed writers left half done.
    store.WriteProfileIntNew(false, "After", 1, "");
    int leftovers = 0;
    for (const auto& entry : fs::directory_iterator(KeyFolder(roots.currentUser)))
        leftovers += entry.path().filename().string().starts_with(".values.reg.");
    EXPECT_EQ(leftovers, 0);
}

TEST_F(FileRegistryTest, UnreadableKeyIsAccessDeniedForTextsAndDefaultForNumbers)
{
    store.WriteProfileStringNew(false, "ClipList", "QORSSL3.00|", "");
    store.WriteProfileIntNew(false, "ChangeTime", 30, "");
    // With the folder at 0700, no other user can enter the key.
    fs::permissions(KeyFolder(roots.currentUser), fs::perms(0700));

    // Each numbered return tells which check failed in the process run as nobody.
    int code = testing::RunAsNobody([&] {
        FileRegistry own(roots);
        CRegistryStore s(own, clock);
        // A text that cannot be read comes back as "Access Denied", not as the default.
        if (s.GetProfileStringNew(false, "ClipList", "dflt", "") != "Access Denied")
            return 1;
        if (s.GetProfileIntNew(false, "ChangeTime", 15, "") != 15)
            return 2;
        if (s.WriteProfileIntNew(false, "ChangeTime", 1, ""))
            return 3;
        CSettingsRecord record;
        record.LoadSettings(s);
        // Loading a whole record through such a store shows the same split: the face name reads
        // "Access Denied" and the change time its default of 15.
        if (record.m_strFaceName != "Access Denied" || record.m_nChangeTime != 15)
            return 4;
        return 0;
    });
    EXPECT_EQ(code, 0);
}

TEST_F(FileRegistryTest, UnreadableValuesFileIsAccessDenied)
{
    store.WriteProfileStringNew(false, "Text", "secret", "");
    // The folder stays open; only the values file is unreadable to other users.
    fs::permissions(UserValues(), fs::perms(0600));
    int code = testing::RunAsNobody([&] {
        FileRegistry own(roots);
        CRegistryStore s(own, clock);
        return s.GetProfileStringNew(false, "Text", "dflt", "") == "Access Denied" ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
}

TEST_F(FileRegistryTest, MachineKeyThatRefusesWritesIsNotCommonWritable)
{
    fs::create_directories(roots.localMachine);
    // The test's own user can write the machine key; the check alone must not leave a value there.
    EXPECT_TRUE(store.CanWriteCommonSettings());
    EXPECT_EQ(store.GetProfileIntNew(true, "A", -1, ""), -1);

    int code = testing::RunAsNobody([&] {
        FileRegistry own(roots);
        CRegistryStore s(own, clock);
        // As nobody, the same machine key cannot be written, and the check reports so.
        return s.CanWriteCommonSettings() ? 1 : 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(store.GetProfileIntNew(true, "A", -1, ""), -1) << "no probe value left behind";
}

TEST_F(FileRegistryTest, WritesKeepTheValuesFilePermissions)
{
    store.WriteProfileIntNew(true, "X", 1, "");
    fs::path values = KeyFolder(roots.localMachine) / FileRegistry::kValuesFileName;
    // A write keeps the mode the values file already has; e.g. 0666 stays 0666 after writing Y.
    fs::permissions(values, fs::perms(0666));
    store.WriteProfileIntNew(true, "Y", 2, "");
    EXPECT_EQ(fs::status(values).permissions() & fs::perms::all, fs::perms(0666));
}

TEST_F(FileRegistryTest, AUsersOwnHiveIsReadableByThatUserAlone)
{
    // The user's hive holds secrets (the download manager's, the saver's password): other users
    // may not read it, even where an older version left its values file open to everyone.
    struct Case {
        std::string sid;
        fs::path root;
    };
    // The empty SID is the current user's own root, and a SID names a hive under the users root.
    const Case cases[] = { { "", roots.currentUser }, { "S-1-22-1-1000", roots.users / "S-1-22-1-1000" } };
    for (const Case& c : cases) {
        ASSERT_TRUE(store.WriteProfileStringNew(false, "DownloadManagerSecret", "s3cret", c.sid)) << c.sid;
        fs::path values = KeyFolder(c.root) / FileRegistry::kValuesFileName;
        // A write leaves the values file at 0600.
        EXPECT_EQ(fs::status(values).permissions() & fs::perms::all, fs::perms(0600)) << c.sid;
        // Walks from the key folder up to the root itself; none may grant group or others any
        // access.
        for (fs::path folder = KeyFolder(c.root); folder != c.root.parent_path(); folder = folder.parent_path())
            EXPECT_EQ(fs::status(folder).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none)
                << folder;

        // A file opened to everyone is closed again to 0600 by the next write.
        fs::permissions(values, fs::perms(0644));
        ASSERT_TRUE(store.WriteProfileIntNew(false, "ChangeTime", 20, c.sid));
        EXPECT_EQ(fs::status(values).permissions() & fs::perms::all, fs::perms(0600)) << c.sid << " after a write";
    }
}

TEST_F(FileRegistryTest, UserHivesAcceptOnlyWellFormedUserSids)
{
    EXPECT_TRUE(store.WriteProfileIntNew(false, "X", 1, "S-1-22-1-1000"));
    EXPECT_TRUE(fs::exists(KeyFolder(roots.users / "S-1-22-1-1000")));

    // Only "S-1-22-1-" followed by digits names a hive; anything else, path parts included, is
    // refused.
    for (std::string sid : { "..", "S-1-22-1-../../x", "S-1-22-1-", "S-1-22-2-5", "S-1-22-1-1/2", "" }) {
        if (sid.empty())
            continue; // the empty text means the current user, not HKEY_USERS
        EXPECT_FALSE(store.WriteProfileIntNew(false, "X", 1, sid)) << sid;
    }
    // Only the one valid hive folder exists, so no rejected SID created anything under the users
    // root.
    EXPECT_EQ(std::distance(fs::directory_iterator(roots.users), fs::directory_iterator()), 1);
}

} // namespace
} // namespace qor

namespace qor {
namespace {

TEST_F(FileRegistryTest, KeyOpenedToEveryoneStaysWritableAfterRootWrites)
{
    // Root writes first (creating the lock and values files); the folder and file are then opened
    // to every user, as the elevation helper does. Another user must still be able to write.
    store.WriteProfileIntNew(true, "X", 1, "");
    fs::path key = KeyFolder(roots.localMachine);
    // Mode 0777 on the folder and 0666 on the values file let every user in; the lock file keeps
    // the mode root's write gave it.
    fs::permissions(key, fs::perms(0777));
    fs::permissions(key / FileRegistry::kValuesFileName, fs::perms(0666));

    int code = testing::RunAsNobody([&] {
        FileRegistry own(roots);
        CRegistryStore s(own, clock);
        // Both a write and the writable check must succeed for nobody in a key that root created.
        return s.WriteProfileIntNew(true, "Y", 2, "") && s.CanWriteCommonSettings() ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
    // Nobody's value and root's earlier one are both there afterwards.
    EXPECT_EQ(store.GetProfileIntNew(true, "Y", 0, ""), 2);
    EXPECT_EQ(store.GetProfileIntNew(true, "X", 0, ""), 1);
}

// Root writing into folders that others control: a user's own hive, or a machine key opened to
// every user. Whatever link the other user plants, root's write fails as access denied and
// nothing outside the settings folders changes.
class FileRegistryAttackTest : public FileRegistryTest {
protected:
    void SetUp() override
    {
        // Only root can write into another user's hive and then be misled by a link there.
        if (::geteuid() != 0)
            GTEST_SKIP() << "the attacks are on root";
        struct passwd* account = ::getpwnam("nobody");
        ASSERT_NE(account, nullptr);
        nobody = account->pw_uid;
        nobodySid = "S-1-22-1-" + std::to_string(nobody);
        // The temporary folder is opened so that nobody can reach the hive folders inside it.
        fs::permissions(dir.path(), fs::perms(0755));
        outside = dir / "outside";
        fs::create_directories(outside);
        // A root-only file that parses as values, with a FaceName of "stolen", which must never be
        // read into another user's hive.
        std::ofstream(outside / "root-file") << "Windows Registry Editor Version 5.00\n\n[X]\n\"FaceName\"=\"stolen\"\n";
        fs::permissions(outside / "root-file", fs::perms(0600));
    }

    struct OutsideState {
        uid_t owner;
        std::string content;
        std::vector<std::string> names;
        // Owner, content and the sorted folder listing, so any change outside, whether a new file
        // or a changed one, makes two states differ.
        bool operator==(const OutsideState&) const = default;
    };
    OutsideState Outside() const
    {
        struct stat info {};
        ::stat((outside / "root-file").c_str(), &info);
        OutsideState state { info.st_uid, ReadFile(outside / "root-file"), {} };
        for (const auto& entry : fs::directory_iterator(outside))
            state.names.push_back(entry.path().filename().string());
        std::sort(state.names.begin(), state.names.end());
        return state;
    }

    uid_t nobody = 0;
    std::string nobodySid;
    fs::path outside;
};

TEST_F(FileRegistryAttackTest, LinksInAUsersOwnHiveGiveNothingAway)
{
    fs::path key = KeyFolder(roots.users / nobodySid);
    // Root's first write creates the hive, key folder and values file.
    ASSERT_TRUE(store.WriteProfileIntNew(false, "ChangeTime", 15, nobodySid));
    struct stat info {};
    ASSERT_EQ(::stat((key / FileRegistry::kValuesFileName).c_str(), &info), 0);
    // Root hands what it creates in a user's hive to that user, so the user owns the folder and
    // can replace its files.
    EXPECT_EQ(info.st_uid, nobody) << "what root creates in a user's hive is the user's";
    ASSERT_EQ(::stat(key.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, nobody);

    const OutsideState before = Outside();
    struct Plant {
        const char* what;
        fs::path link;   // replaced by a link
        fs::path target; // to this
    };
    const Plant plants[] = {
        { "lock file to a root-owned file", key / FileRegistry::kLockFileName, outside / "root-file" },
        { "lock file dangling", key / FileRegistry::kLockFileName, outside / "made-by-root" },
        { "values file to a root-owned file", key / FileRegistry::kValuesFileName, outside / "root-file" },
        { "key folder to a root-owned folder", key, outside },
    };
    for (const Plant& plant : plants) {
        SCOPED_TRACE(plant.what);
        int code = testing::RunAsNobody([&] {
            // As nobody, removes the file or folder and puts a link to the outside target in its
            // place.
            std::error_code error;
            fs::remove_all(plant.link, error);
            fs::create_symlink(plant.target, plant.link, error);
            return error ? 1 : 0;
        });
        ASSERT_EQ(code, 0);
        // Root's write must fail rather than follow the link to its target.
        EXPECT_FALSE(store.WriteProfileIntNew(false, "ChangeTime", 30, nobodySid));
        // A read must not return the value from the root-only file either.
        EXPECT_NE(store.GetProfileStringNew(false, "FaceName", "dflt", nobodySid), "stolen");
        EXPECT_EQ(Outside(), before);
        // Puts back an empty key folder for the next link, as nobody, so its owner stays the same.
        testing::RunAsNobody([&] {
            fs::remove(plant.link);
            fs::create_directories(key);
            return 0;
        });
    }
}

TEST_F(FileRegistryAttackTest, LinksInAKeyOpenedToEveryoneGiveNothingAway)
{
    // The key is first written as root, then opened to every user.
    ASSERT_TRUE(store.WriteProfileIntNew(true, "ChangeTime", 15, ""));
    fs::path key = KeyFolder(roots.localMachine);
    fs::permissions(key, fs::perms(0777));
    const OutsideState before = Outside();

    for (const char* name : { FileRegistry::kLockFileName, FileRegistry::kValuesFileName }) {
        SCOPED_TRACE(name);
        int code = testing::RunAsNobody([&] {
            std::error_code error;
            fs::remove(key / name, error);
            // Each link points to a file that does not exist, so following it would create a
            // root-owned file outside.
            fs::create_symlink(outside / "made-by-root", key / name, error);
            return error ? 1 : 0;
        });
        ASSERT_EQ(code, 0);
        EXPECT_FALSE(store.WriteProfileIntNew(true, "ChangeTime", 30, ""));
        // The writable check goes through the same files, so a link makes it fail too.
        EXPECT_FALSE(store.CanWriteCommonSettings());
        EXPECT_EQ(Outside(), before) << "nothing created where the link points";
        fs::remove(key / name);
    }
    // Once the link is gone, root's writes into the key succeed again.
    EXPECT_TRUE(store.WriteProfileIntNew(true, "ChangeTime", 30, "")) << "a key without links works again";

    // A folder on the key's path that is a link: the key is not reached through it.
    fs::path vendor = roots.localMachine / "Software" / "Brenlow Software";
    // The vendor folder on the key's path is moved aside and replaced by a link to the outside
    // folder.
    fs::rename(vendor, dir / "moved");
    fs::create_directory_symlink(outside, vendor);
    // The write must not go through a linked folder on the path, even where the folder it reaches
    // is open.
    EXPECT_FALSE(store.WriteProfileIntNew(true, "ChangeTime", 30, ""));
    EXPECT_EQ(Outside(), before);
}

} // namespace
} // namespace qor
