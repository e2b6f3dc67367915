/*
 * Runs the control program at QORCTL_PATH as a child process, with QORVANE_USER_REGISTRY and
 * QORVANE_MACHINE_REGISTRY pointing into a fresh temporary folder. It checks playlist export and
 * import, configuration file write and apply, and the password commands by exit code, output and
 * stored values. Every refused command must exit 2, print exactly one line starting "qorctl: " on
 * standard error and leave the list as it was. Pipes, devices and files over the size limits are
 * refused. A user who may not write the machine registry is simulated by running the tool as
 * nobody.
 */
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"
#include "tests/support/Unprivileged.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace qor {
namespace {

using testing::ProcessOptions;
using testing::ProcessResult;
using testing::RunProcess;
using testing::TempDir;

// Reads the whole file in binary, so the bytes compare exactly. A file that cannot be opened reads
// as an empty string.
std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

void WriteBytes(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream file(path, std::ios::binary);
    // A binary write keeps the bytes unchanged, with no line-end translation.
    file.write(bytes.data(), std::streamsize(bytes.size()));
}

// qorctl's list, playlist, configuration file and password commands, on a registry of its own.
class QorCtlDisplayListTest : public ::testing::Test {
protected:
    // Each call is a separate process, so state carries between calls only through the two
    // registry folders under dir.
    ProcessResult Ctl(std::vector<std::string> arguments, std::string input = {})
    {
        arguments.insert(arguments.begin(), QORCTL_PATH);
        ProcessOptions options;
        options.setEnv = { { "QORVANE_USER_REGISTRY", (dir / "user").string() },
            { "QORVANE_MACHINE_REGISTRY", (dir / "machine").string() } };
        options.input = std::move(input);
        return RunProcess(arguments, options);
    }

    // The output includes the trailing line break that get prints.
    std::string Get(const std::string& name) { return Ctl({ "get", name }).out; }
    std::string File(const std::string& name) { return (dir / name).string(); }

    TempDir dir;
};

TEST_F(QorCtlDisplayListTest, PlaylistExportImportAndReplace)
{
    const std::string list = "QORSSL3.00|<<0>>|News|http://news/|1|<<1>>||file:///p.jpg|0|";
    ASSERT_EQ(Ctl({ "set", "ClipList", list }).exitCode, 0);
    ProcessResult exported = Ctl({ "playlist", "export", File("out.qor") });
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_EQ(exported.out, "The list has been saved to " + File("out.qor") + "\n");
    // The exported file holds the list exactly as stored, without a trailing line break.
    EXPECT_EQ(ReadBytes(dir / "out.qor"), list);

    // Importing without --replace appends the file's entries and renumbers them, so the appended
    // <<0>> and <<1>> become <<2>> and <<3>>.
    ProcessResult appended = Ctl({ "playlist", "import", File("out.qor") });
    ASSERT_EQ(appended.exitCode, 0) << appended.err;
    EXPECT_EQ(Get("ClipList"), "QORSSL3.00|<<0>>|News|http://news/|1|<<1>>||file:///p.jpg|0|"
                               "<<2>>|News|http://news/|1|<<3>>||file:///p.jpg|0|\n");

    // A "1.00" list has no <<n>> markers. Importing it with --replace stores it in the "3.00"
    // form, starting at <<0>>.
    WriteBytes(dir / "old.qor", "QORSSL1.00|Home|http://home/|1|");
    ASSERT_EQ(Ctl({ "playlist", "import", File("old.qor"), "--replace" }).exitCode, 0);
    EXPECT_EQ(Get("ClipList"), "QORSSL3.00|<<0>>|Home|http://home/|1|\n");
}

TEST_F(QorCtlDisplayListTest, RefusedCommandsExitTwoAndChangeNothing)
{
    ASSERT_EQ(Ctl({ "set", "ClipList", "QORSSL3.00|<<0>>|keep|http://k/|1|" }).exitCode, 0);
    std::string before = Ctl({ "list" }).out;
    // The header must be written in upper case, so this list is invalid.
    WriteBytes(dir / "bad.qor", "qorssl3.00|<<0>>|x|y|1|");
    WriteBytes(dir / "bad.cfg", "not a configuration");

    // Covers an invalid list, a missing file, a missing folder, a missing path, an unknown option,
    // an invalid configuration, a folder given as a file, a config command without its subcommand,
    // and a password subcommand that does not exist.
    const std::vector<std::vector<std::string>> cases = {
        { "playlist", "import", File("bad.qor"), "--replace" },
        { "playlist", "import", File("absent.qor") },
        { "playlist", "export", File("no/such/folder/x.qor") },
        { "playlist", "import" },
        { "playlist", "import", File("bad.qor"), "--merge" },
        { "config", "apply", File("bad.cfg") },
        { "config", "apply", File("absent.cfg") },
        { "config", "apply", dir.path().string() },
        { "playlist", "import", dir.path().string() },
        { "config", "write", File("no/such/folder/x.cfg") },
        { "config" },
        { "password", "decode" },
    };
    for (const auto& arguments : cases) {
        ProcessResult result = Ctl(arguments);
        EXPECT_EQ(result.exitCode, 2) << ::testing::PrintToString(arguments);
        // Exactly one line on standard error.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_TRUE(result.err.starts_with("qorctl: ")) << result.err;
        EXPECT_TRUE(result.out.empty());
    }
    EXPECT_NE(Ctl({ "playlist", "import", File("bad.qor") }).err.find("is not a valid file list."), std::string::npos);
    // None of the refused commands changed any setting.
    EXPECT_EQ(Ctl({ "list" }).out, before);

    // A "|" inside a value cannot be written into the "|"-separated configuration file. The write
    // is refused, the error names the setting, and no file is left behind.
    ASSERT_EQ(Ctl({ "set", "PersonalMessage", "a|b" }).exitCode, 0);
    ProcessResult separator = Ctl({ "config", "write", File("sep.cfg") });
    EXPECT_EQ(separator.exitCode, 2);
    EXPECT_NE(separator.err.find("PersonalMessage"), std::string::npos) << separator.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "sep.cfg"));
    // Restores the default so the final comparison with `before` holds.
    ASSERT_EQ(Ctl({ "set", "PersonalMessage", "Hit Spacebar to view this page" }).exitCode, 0);
    EXPECT_EQ(Ctl({ "list" }).out, before);
}

// A pipe once held qorctl forever and /dev/zero grew it without bound; a file past the limits
// (the download limit for a configuration, the list limit for a playlist) was taken whole.
TEST_F(QorCtlDisplayListTest, PipesDevicesAndOversizedFilesAreRefusedAtOnce)
{
    ASSERT_EQ(Ctl({ "set", "ClipList", "QORSSL3.00|<<0>>|keep|http://k/|1|" }).exitCode, 0);
    std::string before = Ctl({ "list" }).out;
    ASSERT_EQ(::mkfifo(File("fifo").c_str(), 0600), 0);
    const std::string entry = "<<0>>|n|http://x/|1|";
    std::string bigList = "QORSSL3.00|";
    // Each entry is 20 bytes. Starting from the 11-byte header, the list grows until it just
    // passes 1,024,000 bytes.
    while (bigList.size() <= 1'024'000)
        bigList += entry;
    WriteBytes(dir / "big.qor", bigList);
    // The message alone makes this configuration larger than 1,024,000 bytes.
    WriteBytes(dir / "big.cfg", "QOR-CFG-400-START|PersonalMessage|" + std::string(1'024'000, 'm') + "|");
    std::string halfList = bigList.substr(0, bigList.size() / 2 + 20);
    // Cuts the text back to just after the last "|" that begins an entry, so the file ends on
    // whole entries. At about half the limit it fits once, but appending it a second time goes
    // past the limit.
    halfList.resize(halfList.rfind("|<<") + 1);
    WriteBytes(dir / "half.qor", halfList);

    const std::vector<std::vector<std::string>> cases = {
        { "config", "apply", File("fifo") },
        { "config", "apply", "/dev/zero" },
        { "config", "apply", File("big.cfg") },
        { "playlist", "import", File("fifo") },
        { "playlist", "import", "/dev/zero" },
        { "playlist", "import", File("big.qor"), "--replace" },
    };
    for (const auto& arguments : cases) {
        ProcessResult result = Ctl(arguments);
        EXPECT_EQ(result.exitCode, 2) << ::testing::PrintToString(arguments) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
    EXPECT_EQ(Ctl({ "list" }).out, before);

    // Half the limit fits once; appended twice the list would pass it.
    ASSERT_EQ(Ctl({ "playlist", "import", File("half.qor"), "--replace" }).exitCode, 0);
    std::string once = Get("ClipList");
    ProcessResult twice = Ctl({ "playlist", "import", File("half.qor") });
    EXPECT_EQ(twice.exitCode, 2);
    EXPECT_NE(twice.err.find("longer than 1024000 bytes"), std::string::npos) << twice.err;
    EXPECT_EQ(Get("ClipList"), once);
}

// As a user that may not write the machine's key, applying a configuration to it changes nothing
// and must say so rather than print the code of an applied file.
TEST_F(QorCtlDisplayListTest, ConfigApplyRefusedByTheMachineKeyExitsTwo)
{
    // With MakeSettingsCommon on, the settings live in the machine registry. ChangeTime is 40 in
    // the written file and 20 afterwards, so a successful apply would show up as a changed value.
    ASSERT_EQ(Ctl({ "set", "MakeSettingsCommon", "1" }).exitCode, 0);
    ASSERT_EQ(Ctl({ "set", "ChangeTime", "40" }).exitCode, 0);
    ASSERT_EQ(Ctl({ "config", "write", File("site.cfg") }).exitCode, 0);
    ASSERT_EQ(Ctl({ "set", "ChangeTime", "20" }).exitCode, 0);
    std::string before = Ctl({ "list" }).out;

    std::string machine = (dir / "machine").string(), user = (dir / "user").string(), file = File("site.cfg");
    // The lambda runs as an unprivileged user and returns 0 only on the expected refusal. The test
    // expects that 0 back as `code`.
    int code = testing::RunAsNobody([&] {
        ProcessOptions options;
        options.setEnv = { { "QORVANE_USER_REGISTRY", user }, { "QORVANE_MACHINE_REGISTRY", machine } };
        ProcessResult result = RunProcess({ QORCTL_PATH, "config", "apply", file }, options);
        // A refusal means exit 2, nothing on standard output (so no result code is printed), and
        // "refused" in the error.
        bool refused = result.exitCode == 2 && result.out.empty() && result.err.find("refused") != std::string::npos;
        return refused ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Ctl({ "list" }).out, before);
}

TEST_F(QorCtlDisplayListTest, ConfigWrittenAndAppliedOnTheSameMachine)
{
    ASSERT_EQ(Ctl({ "set", "NoCRCCheck", "0" }).exitCode, 0);
    ASSERT_EQ(Ctl({ "set", "Height", "-24" }).exitCode, 0);
    ASSERT_EQ(Ctl({ "config", "write", File("a.cfg") }).exitCode, 0);
    std::string text = ReadBytes(dir / "a.cfg");
    EXPECT_TRUE(text.starts_with("QOR-CFG-400-START|MakeSettingsCommon|0|ClipList|"));
    // Height -24 is written as an unsigned 32-bit value: 2^32 − 24 = 4294967272.
    EXPECT_NE(text.find("|Height|4294967272|"), std::string::npos);

    std::string before = Ctl({ "list" }).out;
    ProcessResult first = Ctl({ "config", "apply", File("a.cfg") });
    // apply prints its code: 0 for applied. Applying the same file again gives 2, and a file whose
    // checksum no longer matches gives 1, with the same value as the exit code.
    EXPECT_EQ(first.out, "0\n") << first.err;
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_EQ(Ctl({ "config", "apply", File("a.cfg") }).out, "2\n");
    EXPECT_EQ(Ctl({ "list" }).out, before);

    std::string changed = text;
    // Changes the first digit of the Height value from '4' to '5', so the body no longer matches
    // the stored checksum.
    changed[changed.find("|Height|") + 8] = '5';
    WriteBytes(dir / "b.cfg", changed);
    ProcessResult bad = Ctl({ "config", "apply", File("b.cfg") });
    EXPECT_EQ(bad.out, "1\n");
    EXPECT_EQ(bad.exitCode, 1);
    // With NoCRCCheck at 0, the altered file was rejected and Height kept its value.
    EXPECT_EQ(Get("Height"), "-24\n");

    ASSERT_EQ(Ctl({ "set", "NoCRCCheck", "1" }).exitCode, 0);
    // With NoCRCCheck at 1, the same altered file is applied. The file's own NoCRCCheck of 0 then
    // replaces the setting.
    EXPECT_EQ(Ctl({ "config", "apply", File("b.cfg") }).out, "0\n");
    EXPECT_NE(Get("Height"), "-24\n");
    EXPECT_EQ(Get("NoCRCCheck"), "0\n") << "the file carries its own NoCRCCheck";
}

TEST_F(QorCtlDisplayListTest, PasswordEncodeAndSet)
{
    ProcessResult encoded = Ctl({ "password", "encode" }, "secret\n");
    ASSERT_EQ(encoded.exitCode, 0) << encoded.err;
    // 16 characters plus a line break.
    ASSERT_EQ(encoded.out.size(), 17u);
    // Input with and without one trailing line break encodes the same.
    EXPECT_EQ(Ctl({ "password", "encode" }, "secret").out, encoded.out) << "one final line break is not part of it";
    EXPECT_NE(Ctl({ "password", "encode" }, "Secret").out, encoded.out);
    // An empty password encodes to an empty line.
    EXPECT_EQ(Ctl({ "password", "encode" }, "").out, "\n");

    ASSERT_EQ(Ctl({ "password", "set" }, "secret\n").exitCode, 0);
    EXPECT_EQ(Get("SetPassword"), encoded.out);

    // A 300-character password is refused, and the stored form stays as it was.
    ProcessResult overlong = Ctl({ "password", "set" }, std::string(300, 'x'));
    EXPECT_EQ(overlong.exitCode, 2);
    EXPECT_EQ(Get("SetPassword"), encoded.out);
}

} // namespace
} // namespace qor
