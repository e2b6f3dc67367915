/*
 * Installs the build into a temporary prefix and also builds a Debian package, then checks both.
 * Shipped files must sit at their standard paths, and programs run from the installed tree must
 * find the data installed with them. The desktop entry, XML, icon and manual pages must pass their
 * validators, and the package's postrm must handle remove and purge. Each suite makes its artefact
 * once in SetUpTestSuite, and each test's SetUp asserts that step succeeded, so a failed install
 * or pack reports its own output instead of many missing-file errors. Every program run gets
 * WithHome, so it reads and writes only inside a temporary directory.
 */
#include "platform/ProgramFiles.h"
#include "saver/config/SaverConfigServices.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace qor {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes; a missing file yields an empty string, since the failed stream's
// iterator starts at its end.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

testing::ProcessOptions WithHome(const fs::path& home)
{
    testing::ProcessOptions options;
    // HOME, the XDG config directory and both registry locations point inside home, so nothing of
    // the user running the tests is read or changed; QORVANE_DATA_DIR is set empty rather than
    // inherited.
    options.setEnv = { { "HOME", home.string() },
        { "XDG_CONFIG_HOME", (home / ".config").string() },
        { "QORVANE_USER_REGISTRY", (home / "registry").string() },
        { "QORVANE_MACHINE_REGISTRY", (home / "machine").string() },
        { "QORVANE_DATA_DIR", "" } };
    // Five minutes leaves room for a slow install or package build.
    options.timeout = std::chrono::minutes(5);
    return options;
}

// The files every installation holds, relative to its prefix.
const char* const kInstalledFiles[] = {
    "bin/qorctl",
    "bin/QORLaunch",
    "bin/setqor",
    "share/qorvane/splash.html",
    "share/qorvane/help/index.html",
    "share/applications/qorvane.desktop",
    "share/icons/hicolor/scalable/apps/qorvane.svg",
    "share/xscreensaver/config/qorvane.xml",
    "share/man/man1/Qorvane.1.gz",
    "share/man/man1/qorctl.1.gz",
    "share/man/man1/setqor.1.gz",
    "share/man/man1/QORLaunch.1.gz",
    "share/man/man1/QORElev.1.gz",
};

// Checks what an installed tree under `prefix` does: its programs find the files installed with them.
void ExpectInstalledProgramsWork(const fs::path& prefix)
{
    // A fresh home for each call keeps settings from one check out of another.
    testing::TempDir home;
    testing::ProcessResult clipList = testing::RunProcess({ (prefix / "bin/qorctl").string(), "get", "ClipList" }, WithHome(home.path()));
    EXPECT_EQ(clipList.exitCode, 0) << clipList.err;
    // The expected URL comes from the resolved path of the installed page, so the default clip
    // list must name the installed file, not one in the build tree.
    std::string splash = platform::FileUrlFromPath(fs::canonical(prefix / "share/qorvane/splash.html").string());
    EXPECT_NE(clipList.out.find(splash), std::string::npos) << clipList.out;

    // The sheet's Help opens the help shipped with the program, not one left in the build tree.
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/qorvane" / CSaverConfigServices::kHelpFile)) << CSaverConfigServices::kHelpFile;

    // setqor must succeed silently and write ~/.xscreensaver with the installed Qorvane path
    // followed by -root.
    testing::ProcessResult setqor = testing::RunProcess({ (prefix / "bin/setqor").string() }, WithHome(home.path()));
    EXPECT_EQ(setqor.exitCode, 0);
    EXPECT_EQ(setqor.err, "");
    EXPECT_NE(ReadFile(home / ".xscreensaver").find((prefix / "bin/Qorvane").string() + " -root"), std::string::npos);
}

class InstallTest : public ::testing::Test {
protected:
    // cmake --install runs once for the whole suite into a fresh prefix, with HOME pointing there
    // too.
    static void SetUpTestSuite()
    {
        s_prefix = std::make_unique<testing::TempDir>();
        s_result = testing::RunProcess({ CMAKE_COMMAND, "--install", QORVANE_BUILD_DIR, "--prefix", s_prefix->path().string() },
            WithHome(s_prefix->path()));
    }
    static void TearDownTestSuite() { s_prefix.reset(); }

    // Every test stops first if the install failed, printing its output.
    void SetUp() override { ASSERT_EQ(s_result.exitCode, 0) << s_result.out << s_result.err; }

    static fs::path Prefix() { return s_prefix->path(); }

    static std::unique_ptr<testing::TempDir> s_prefix;
    static testing::ProcessResult s_result;
};

// The suite's shared state is defined here and lasts for the whole test program.
std::unique_ptr<testing::TempDir> InstallTest::s_prefix;
testing::ProcessResult InstallTest::s_result;

TEST_F(InstallTest, EveryShippedFileIsInItsStandardPlace)
{
    for (const char* file : kInstalledFiles)
        EXPECT_TRUE(fs::is_regular_file(Prefix() / file)) << file;
    // The installed programs must be executable by users other than the owner.
    for (const char* program : { "bin/qorctl", "bin/QORLaunch", "bin/setqor" })
        EXPECT_NE(fs::status(Prefix() / program).permissions() & fs::perms::others_exec, fs::perms::none) << program;
#ifdef QORVANE_HAS_SAVER_PROGRAM
    EXPECT_TRUE(fs::is_regular_file(Prefix() / "bin/Qorvane"));
#endif
#ifdef QORVANE_HAS_ELEV_PROGRAM
    EXPECT_TRUE(fs::is_regular_file(Prefix() / "bin/QORElev"));
#endif
}

TEST_F(InstallTest, InstalledProgramsFindWhatWasInstalledWithThem)
{
    ExpectInstalledProgramsWork(Prefix());
}

TEST_F(InstallTest, DesktopEntryDescriptionAndManualPagesAreWellFormed)
{
    // The validator must both pass and print nothing.
    testing::ProcessResult desktop = testing::RunProcess({ "desktop-file-validate", (Prefix() / "share/applications/qorvane.desktop").string() });
    EXPECT_EQ(desktop.exitCode, 0) << desktop.out << desktop.err;
    EXPECT_EQ(desktop.out, "");

    // xmllint with --noout only parses, so a zero exit means both files are well-formed XML.
    testing::ProcessResult xml = testing::RunProcess({ "xmllint", "--noout",
        (Prefix() / "share/xscreensaver/config/qorvane.xml").string(), (Prefix() / "share/icons/hicolor/scalable/apps/qorvane.svg").string() });
    EXPECT_EQ(xml.exitCode, 0) << xml.err;

    testing::ProcessOptions plain;
    // A fixed locale and width make man's output the same on every machine.
    plain.setEnv = { { "LC_ALL", "C.UTF-8" }, { "MANWIDTH", "80" } };
    for (const char* page : { "Qorvane", "qorctl", "setqor", "QORLaunch", "QORElev" }) {
        fs::path file = Prefix() / "share/man/man1" / (std::string(page) + ".1.gz");
        // --warnings makes formatter warnings appear on standard error, which must stay empty; the
        // output must also name the page.
        testing::ProcessResult man = testing::RunProcess({ "man", "--warnings", "-l", file.string() }, plain);
        EXPECT_EQ(man.exitCode, 0) << page;
        EXPECT_EQ(man.err, "") << page;
        EXPECT_NE(man.out.find(page), std::string::npos) << page;
    }
}

TEST_F(InstallTest, QorctlManualDocumentsEveryCommandItsExitCodesEnvironmentAndFiles)
{
    testing::ProcessOptions plain;
    // A 200-column width keeps each usage line on one line, so the search below can match it
    // whole.
    plain.setEnv = { { "LC_ALL", "C.UTF-8" }, { "MANWIDTH", "200" } };
    testing::ProcessResult man = testing::RunProcess({ "man", "-l", (Prefix() / "share/man/man1/qorctl.1.gz").string() }, plain);
    ASSERT_EQ(man.exitCode, 0);
    // Each section heading must stand on a line of its own.
    for (const char* section : { "COMMANDS", "EXIT STATUS", "ENVIRONMENT", "FILES" })
        EXPECT_NE(man.out.find(std::string("\n") + section + "\n"), std::string::npos) << section;
    for (const char* variable : { "QORVANE_USER_REGISTRY", "QORVANE_MACHINE_REGISTRY", "QORVANE_USERS_REGISTRY", "QORVANE_DATA_DIR" })
        EXPECT_NE(man.out.find(variable), std::string::npos) << variable;

    // Every command the program lists: its usage lines start with the command's words.
    testing::ProcessResult help = testing::RunProcess({ (Prefix() / "bin/qorctl").string(), "help" }, WithHome(Prefix()));
    ASSERT_EQ(help.exitCode, 0);
    // Parsing begins at the 'commands:' line, and the first getline drops that heading.
    std::istringstream lines(help.out.substr(help.out.find("commands:")));
    std::string line;
    std::getline(lines, line);
    int commands = 0;
    while (std::getline(lines, line)) {
        // Usage lines are indented by exactly two spaces; deeper or shorter lines are skipped.
        if (line.size() < 3 || line.compare(0, 2, "  ") != 0 || line[2] == ' ')
            continue; // an explanation's second line
        // The usage stands before the gap, the command's own words before its arguments' names.
        std::istringstream words(line.substr(2, line.find("  ", 2) - 2));
        std::string usage, word;
        // Words are taken while they start in lower case. A line such as '  get NAME  ...' gives
        // the usage 'get', because the upper-case argument name stops it.
        while (words >> word && std::islower(static_cast<unsigned char>(word[0])))
            usage += (usage.empty() ? "" : " ") + word;
        ++commands;
        // The manual must show each usage indented by seven spaces.
        EXPECT_NE(man.out.find("       " + usage), std::string::npos) << usage;
    }
    // Requiring at least ten commands keeps a help format that no longer parses from passing with
    // nothing checked.
    EXPECT_GE(commands, 10);
}

// The package is built once for its tests.
class DebianPackageTest : public ::testing::Test {
protected:
    // cpack builds the .deb once into work/out; deb stays empty unless the pack succeeded and left
    // a .deb there.
    static void SetUpTestSuite()
    {
        // Allocated here and freed in TearDownTestSuite, so the directory lasts across all tests
        // of the suite.
        work = new testing::TempDir;
        testing::ProcessOptions options = WithHome(work->path());
        testing::ProcessResult pack = testing::RunProcess({ CPACK_COMMAND, "-G", "DEB", "--config",
            std::string(QORVANE_BUILD_DIR) + "/CPackConfig.cmake", "-B", (*work / "out").string() }, options);
        packOutput = pack.out + pack.err;
        for (const fs::directory_entry& entry : fs::directory_iterator(*work / "out")) {
            if (pack.exitCode == 0 && entry.path().extension() == ".deb")
                deb = entry.path();
        }
    }
    static void TearDownTestSuite()
    {
        delete work;
        work = nullptr;
    }
    // Each test stops at once if no package was found, printing the packer's output.
    void SetUp() override { ASSERT_FALSE(deb.empty()) << packOutput; }

    static inline testing::TempDir* work = nullptr;
    static inline fs::path deb;
    static inline std::string packOutput;
};

TEST_F(DebianPackageTest, PackageInstallsIntoARootWhereItsProgramsWork)
{
    // dpkg-deb -f prints the named control fields as 'Name: value' lines, which the searches below
    // match.
    testing::ProcessResult fields = testing::RunProcess({ "dpkg-deb", "-f", deb.string(), "Package", "Depends", "Architecture", "Suggests" });
    EXPECT_EQ(fields.exitCode, 0);
    EXPECT_NE(fields.out.find("Suggests: pkexec"), std::string::npos) << "the elevation runs pkexec: " << fields.out;
    EXPECT_NE(fields.out.find("Package: qorvane"), std::string::npos) << fields.out;
    EXPECT_NE(fields.out.find("Depends: "), std::string::npos) << fields.out;
    EXPECT_NE(fields.out.find("libc6"), std::string::npos) << fields.out;

    fs::path root = *work / "root";
    // dpkg-deb -x unpacks the files without running scripts; the tree under usr must then behave
    // as an install prefix.
    ASSERT_EQ(testing::RunProcess({ "dpkg-deb", "-x", deb.string(), root.string() }).exitCode, 0);
    for (const char* file : kInstalledFiles)
        EXPECT_TRUE(fs::is_regular_file(root / "usr" / file)) << file;
    ExpectInstalledProgramsWork(root / "usr");
}

// The machine's settings folder may be open to every user: purging takes it away, removing
// keeps the settings, as Debian packages do. The script runs against a root of its own.
TEST_F(DebianPackageTest, PurgeRemovesTheMachineSettingsAndRemoveKeepsThem)
{
    fs::path control = *work / "control";
    // dpkg-deb -e extracts the control area, which holds the maintainer scripts such as postrm.
    ASSERT_EQ(testing::RunProcess({ "dpkg-deb", "-e", deb.string(), control.string() }).exitCode, 0);
    ASSERT_TRUE(fs::is_regular_file(control / "postrm"));
    EXPECT_NE(fs::status(control / "postrm").permissions() & fs::perms::owner_exec, fs::perms::none);

    fs::path root = *work / "dpkg-root";
    // A settings file under the private root shows whether remove keeps it and purge deletes it.
    fs::path values = root / "var/lib/qorvane/registry/Software/values.reg";
    fs::create_directories(values.parent_path());
    std::ofstream(values) << "kept";
    // A sibling directory checks that purge removes only the program's own folder.
    fs::create_directories(root / "var/lib/other");
    testing::ProcessOptions options;
    // The script must prefix its paths with DPKG_ROOT, so it touches only the test root.
    options.setEnv["DPKG_ROOT"] = root.string();

    EXPECT_EQ(testing::RunProcess({ (control / "postrm").string(), "remove" }, options).exitCode, 0);
    EXPECT_TRUE(fs::exists(values));
    EXPECT_EQ(testing::RunProcess({ (control / "postrm").string(), "purge" }, options).exitCode, 0);
    EXPECT_FALSE(fs::exists(root / "var/lib/qorvane"));
    EXPECT_TRUE(fs::exists(root / "var/lib/other"));
}

} // namespace
} // namespace qor
