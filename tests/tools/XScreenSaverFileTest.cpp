#include "tools/setsaver/XScreenSaverFile.h"

#include <gtest/gtest.h>

namespace qor::setsaver {
namespace {

// The shape of a settings file that xscreensaver's own dialog writes.
constexpr std::string_view kWrittenByXScreenSaver =
    "# XScreenSaver Preferences File\n"
    "# Written by xscreensaver-settings 6.06 for someone on Sat Dec 12 10:00:00 2026.\n"
    "\n"
    "timeout:\t0:10:00\n"
    "lock:\t\tTrue\n"
    "mode:\t\trandom\n"
    "selected:\t4\n"
    "textMode:\tdate\n"
    "\n"
    "programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
    "  GL: \"Bouncing cow\"\t\tbouncingcow --root\t\t\t    \\n\\\n"
    "-\t\t\t\tnoseguy --root\t\t\t\t    \\n\\\n"
    "\n"
    "\n"
    "pointerHysteresis:\t10\n";

const std::string kProgram = "/usr/bin/Qorvane";

TEST(XScreenSaverFileTest, ReadsTheProgramsListAsXScreenSaverWritesIt)
{
    XScreenSaverFile file(kWrittenByXScreenSaver);
    std::vector<ProgramEntry> programs = file.Programs();
    ASSERT_EQ(programs.size(), 4u);
    EXPECT_EQ(programs[0].ProgramName(), "maze");
    EXPECT_TRUE(programs[0].enabled);
    EXPECT_EQ(programs[1].ProgramName(), "superquadrics");
    EXPECT_FALSE(programs[1].enabled);
    EXPECT_EQ(programs[2].ProgramName(), "bouncingcow");
    EXPECT_EQ(programs[3].ProgramName(), "noseguy");
    EXPECT_FALSE(programs[3].enabled);
    EXPECT_EQ(file.Value("lock"), "True");
    EXPECT_EQ(file.Value("pointerHysteresis"), "10");
}

TEST(XScreenSaverFileTest, ProgramNameIsTheCommandsFileName)
{
    struct Case {
        std::string entry;
        std::string name;
    } cases[] = {
        { "maze --root", "maze" },
        { "GL: \t\tsuperquadrics --root", "superquadrics" },
        { "\"Web pages\" /usr/bin/Qorvane -root", "Qorvane" },
        { "default-n: \"Pretty: name\" /opt/q/Qorvane", "Qorvane" },
        { "'/home/a b/it'\\''s/Qorvane' -root", "Qorvane" },
        { "/opt/dir\\ with\\ blanks/Qorvane -root", "Qorvane" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgramEntry { c.entry }.ProgramName(), c.name) << c.entry;
}

TEST(XScreenSaverFileTest, SelectingAddsTheProgramAndLeavesEveryOtherSettingAsItWas)
{
    XScreenSaverFile file(kWrittenByXScreenSaver);
    EXPECT_EQ(file.SelectProgram(kProgram), 4u);

    XScreenSaverFile reread(file.Text());
    std::vector<ProgramEntry> programs = reread.Programs();
    ASSERT_EQ(programs.size(), 5u);
    EXPECT_EQ(programs[4].text, "/usr/bin/Qorvane -root");
    EXPECT_TRUE(programs[4].enabled);
    EXPECT_FALSE(programs[1].enabled);
    EXPECT_EQ(programs[2].text, "GL: \"Bouncing cow\"\t\tbouncingcow --root");
    EXPECT_EQ(reread.Value("mode"), "one");
    EXPECT_EQ(reread.Value("selected"), "4");

    std::string text = file.Text();
    for (std::string_view kept : { "# XScreenSaver Preferences File\n", "timeout:\t0:10:00\n", "lock:\t\tTrue\n",
             "textMode:\tdate\n", "pointerHysteresis:\t10\n" })
        EXPECT_NE(text.find(kept), std::string::npos) << kept;
}

TEST(XScreenSaverFileTest, SelectingTwiceChangesNothingMore)
{
    for (std::string_view start : { std::string_view(), kWrittenByXScreenSaver }) {
        XScreenSaverFile file(start);
        file.SelectProgram(kProgram);
        std::string once = file.Text();
        XScreenSaverFile again(once);
        again.SelectProgram(kProgram);
        EXPECT_EQ(again.Text(), once);
        EXPECT_EQ(again.Programs().size(), XScreenSaverFile(once).Programs().size());
    }
}

// A last line that ends in a backslash once swallowed the lines appended after it, and every run
// appended them again.
TEST(XScreenSaverFileTest, ALastLineThatContinuesDoesNotSwallowWhatIsAdded)
{
    for (std::string_view ending : { "lock:\tTrue \\", "lock:\tTrue \\\n", "lock:\tTrue \\\r\n" }) {
        std::string text = std::string("timeout:\t0:10:00\n") + std::string(ending);
        XScreenSaverFile first(text);
        first.SelectProgram(kProgram);
        XScreenSaverFile reread(first.Text());
        EXPECT_EQ(reread.Value("mode"), "one") << ending;
        EXPECT_EQ(reread.Value("selected"), "0") << ending;
        EXPECT_EQ(reread.Value("lock"), "True") << ending;
        ASSERT_EQ(reread.Programs().size(), 1u) << ending;

        reread.SelectProgram(kProgram);
        EXPECT_EQ(reread.Text(), first.Text()) << "a second run changes nothing: " << ending;
    }
}

TEST(XScreenSaverFileTest, AnEmptyFileGetsAProgramsListOfItsOwn)
{
    XScreenSaverFile file("");
    EXPECT_EQ(file.SelectProgram(kProgram), 0u);
    XScreenSaverFile reread(file.Text());
    ASSERT_EQ(reread.Programs().size(), 1u);
    EXPECT_EQ(reread.Programs()[0].ProgramName(), "Qorvane");
    EXPECT_EQ(reread.Value("mode"), "one");
    EXPECT_EQ(reread.Value("selected"), "0");
}

TEST(XScreenSaverFileTest, ADisabledOrMovedEntryIsReusedNotDuplicated)
{
    std::string text = "mode: off\nprograms: \\\n  maze --root \\n\\\n- /old/place/Qorvane -root \\n\\\n  qix --root \\n\n";
    XScreenSaverFile file(text);
    EXPECT_EQ(file.SelectProgram(kProgram), 1u);
    std::vector<ProgramEntry> programs = XScreenSaverFile(file.Text()).Programs();
    ASSERT_EQ(programs.size(), 3u);
    EXPECT_TRUE(programs[1].enabled);
    EXPECT_EQ(programs[1].text, "/usr/bin/Qorvane -root");
    EXPECT_EQ(programs[2].ProgramName(), "qix");
}

TEST(XScreenSaverFileTest, ProgramPathIsOneShellWordWhateverItHolds)
{
    EXPECT_EQ(XScreenSaverFile::CommandFor("/usr/bin/Qorvane"), "/usr/bin/Qorvane -root");
    std::string hostile = "/tmp/a b'c;$(id)/Qorvane";
    std::string command = XScreenSaverFile::CommandFor(hostile);
    EXPECT_EQ(command, "'/tmp/a b'\\''c;$(id)/Qorvane' -root");
    EXPECT_EQ(ProgramEntry { command }.ProgramName(), "Qorvane");
}

} // namespace
} // namespace qor::setsaver
