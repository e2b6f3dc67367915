/*
 * Tests the system Security object and the elevation helper program on POSIX, with a file-backed
 * registry whose machine hive is set by an environment variable to a temporary folder. The first
 * fixture needs root. It checks how names map to identifiers, and that ChangeRegistryPermissions
 * lets every user write the settings key while keeping exactly one entry for everyone and the
 * other entries. It also checks that the change fails without root, and that the program at
 * QORELEV_PATH opens an existing key, creates no missing one and follows no link. The second
 * fixture puts a recording script named pkexec first on PATH to check what StartElevated passes on
 * and how refusals are reported.
 */
#include "platform/Security.h"

#include "common/elevation/AccessRights.h"
#include "common/elevation/Elevation.h"
#include "platform/linux/FileRegistry.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"
#include "tests/support/Unprivileged.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qor {
namespace {

namespace fs = std::filesystem;
using platform::RegRoot;

// A machine hive in a temporary folder that every user can reach, as /var/lib is.
class SecurityPosixTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test in this fixture runs as root; otherwise all of them are skipped and check
        // nothing.
        if (::geteuid() != 0)
            GTEST_SKIP() << "changing another owner's access needs root";
        // Mode 0755 lets the user nobody pass through the temporary folder, so NobodyWrites is
        // refused by the key's own permissions and not by the path to it.
        fs::permissions(dir.path(), fs::perms(0755));
        machine = dir / "machine";
        // The hive variable is set before CreateSystemSecurity and before every FileRegistry built
        // from RootsFromEnvironment, so all of them resolve to this folder.
        fs::create_directories(machine);
        ::setenv("QORVANE_MACHINE_REGISTRY", machine.c_str(), 1);
        security = platform::CreateSystemSecurity();
    }
    // Unset so that later tests in the same process do not inherit the temporary hive.
    void TearDown() override { ::unsetenv("QORVANE_MACHINE_REGISTRY"); }

    fs::path KeyFolder() const
    {
        // The on-disk folder of the settings key inside the hive; tests set or read its mode
        // directly.
        return machine / "Software" / "Brenlow Software" / "Qorvane" / "Qorvane Screen Saver";
    }

    bool CreateMachineKey()
    {
        platform::FileRegistry registry(platform::FileRegistry::RootsFromEnvironment());
        return registry.CreateKey(RegRoot::LocalMachine, platform::kSettingsKey).key != nullptr;
    }

    fs::perms Permissions(const fs::path& path) const { return fs::symlink_status(path).permissions(); }

    // Writes a value to the machine key as the user "nobody"; 0 on success.
    int NobodyWrites()
    {
        // RunAsNobody returns the lambda's result: 2 when the key cannot be opened, 3 when the
        // write is refused, 0 when it succeeds.
        return testing::RunAsNobody([&] {
            platform::FileRegistry registry(platform::FileRegistry::RootsFromEnvironment());
            auto opened = registry.OpenKey(RegRoot::LocalMachine, platform::kSettingsKey);
            if (!opened.key)
                return 2;
            return opened.key->SetValue("ChangeTime", platform::MakeDwordValue(30)) == platform::RegError::Success ? 0 : 3;
        });
    }

    testing::TempDir dir;
    fs::path machine;
    std::unique_ptr<platform::Security> security;
};

TEST_F(SecurityPosixTest, UsersAndIdentifiers)
{
    EXPECT_TRUE(security->IsAdmin());
    // The everyone group maps to S-1-1-0, and a user maps to S-1-22-1 followed by the uid; a host
    // part before the backslash does not change the result.
    EXPECT_EQ(security->LookupAccountSid("Everyone"), "S-1-1-0");
    EXPECT_EQ(security->LookupAccountSid("root"), "S-1-22-1-0");
    EXPECT_EQ(security->LookupAccountSid("ANYHOST\\root"), "S-1-22-1-0");
    EXPECT_EQ(security->LookupAccountSid("no-such-user-here"), std::nullopt);
    EXPECT_TRUE(security->IsExistingUserSid("S-1-22-1-0"));
    // A uid that no account has, so the identifier is well formed but does not exist.
    EXPECT_FALSE(security->IsExistingUserSid("S-1-22-1-4000000000"));
    std::string name = security->CurrentUserName();
    EXPECT_TRUE(name.ends_with("\\root")) << name;
    EXPECT_EQ(GetUserSidText(*security, name), "S-1-22-1-0");
    EXPECT_EQ(CheckPassedSid(*security, "S-1-22-1-0"), "S-1-22-1-0");
}

TEST_F(SecurityPosixTest, OpenedKeyLetsEveryUserWriteTheCommonSettings)
{
    platform::FileRegistry registry(platform::FileRegistry::RootsFromEnvironment());
    auto created = registry.CreateKey(RegRoot::LocalMachine, platform::kSettingsKey);
    ASSERT_TRUE(created.key);
    ASSERT_EQ(created.key->SetValue("ShowTicker", platform::MakeDwordValue(1)), platform::RegError::Success);
    // Mode 0755 leaves other users without write access, so the refusal that follows comes from
    // the key's folder mode.
    fs::permissions(KeyFolder(), fs::perms(0755));
    ASSERT_NE(NobodyWrites(), 0) << "a key that is not opened refuses other users";

    // A result of 1 means the key was opened; the tests below get 0 when the key is missing or the
    // caller is not root.
    ASSERT_EQ(ChangeRegistryPermissions(*security), 1);
    EXPECT_EQ(NobodyWrites(), 0);
    // The second write rewrites the values file, which must keep the relaxed mode.
    EXPECT_EQ(NobodyWrites(), 0) << "the values file keeps its permissions when rewritten";

    // Running the change again must not add a second entry for everyone; the counts below expect
    // exactly one, with kGenericAll.
    ASSERT_EQ(ChangeRegistryPermissions(*security), 1);
    platform::AccessList list;
    ASSERT_EQ(security->GetKeySecurity(RegRoot::LocalMachine, platform::kSettingsKey, list), platform::RegError::Success);
    EXPECT_EQ(std::count_if(list.entries.begin(), list.entries.end(), [](const platform::AccessEntry& e) { return e.sid == "S-1-1-0"; }), 1);
    EXPECT_EQ(std::count_if(list.entries.begin(), list.entries.end(),
                  [](const platform::AccessEntry& e) { return e.sid == "S-1-1-0" && e.mask == platform::Security::kGenericAll; }),
        1);
}

TEST_F(SecurityPosixTest, NamedEntriesSurviveTheChange)
{
    ASSERT_TRUE(CreateMachineKey());
    struct passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    // The identifier of nobody is built the same way the lookups map uids: S-1-22-1 followed by
    // the uid.
    std::string nobodySid = "S-1-22-1-" + std::to_string(nobody->pw_uid);
    platform::AccessList list;
    ASSERT_EQ(security->GetKeySecurity(RegRoot::LocalMachine, platform::kSettingsKey, list), platform::RegError::Success);
    // A named read entry for nobody, which the change must keep next to the entry it adds.
    list.entries.push_back({ nobodySid, platform::Security::kGenericRead, 0 });
    ASSERT_EQ(security->SetKeySecurity(RegRoot::LocalMachine, platform::kSettingsKey, list), platform::RegError::Success);

    ASSERT_EQ(ChangeRegistryPermissions(*security), 1);
    platform::AccessList after;
    security->GetKeySecurity(RegRoot::LocalMachine, platform::kSettingsKey, after);
    EXPECT_NE(std::find(after.entries.begin(), after.entries.end(), platform::AccessEntry { nobodySid, platform::Security::kGenericRead, 0 }),
        after.entries.end());
}

TEST_F(SecurityPosixTest, WithoutRootTheChangeFailsAndChangesNothing)
{
    ASSERT_TRUE(CreateMachineKey());
    // The key is made reachable by nobody, so a 0 result and the unchanged others_write bit show
    // that the failure changed nothing.
    fs::permissions(KeyFolder(), fs::perms(0755));
    int result = testing::RunAsNobody([] {
        auto unprivileged = platform::CreateSystemSecurity();
        // 10 separates a security object that wrongly claims admin rights from the result of the
        // change itself.
        if (unprivileged->IsAdmin())
            return 10;
        return ChangeRegistryPermissions(*unprivileged, false);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(fs::status(KeyFolder()).permissions() & fs::perms::others_write, fs::perms::none);
}

TEST_F(SecurityPosixTest, QORElevOpensTheKeyAndReportsNothing)
{
    ASSERT_TRUE(CreateMachineKey());
    testing::ProcessOptions options;
    options.setEnv["QORVANE_MACHINE_REGISTRY"] = machine.string();
    // The helper gets only the hive variable; it must exit 0 and print nothing on either stream.
    testing::ProcessResult run = testing::RunProcess({ QORELEV_PATH }, options);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(NobodyWrites(), 0);
    // Extra arguments do not change the outcome, and a second run still leaves exactly one entry
    // for everyone.
    run = testing::RunProcess({ QORELEV_PATH, "ignored", "arguments" }, options);
    EXPECT_EQ(run.exitCode, 0);
    platform::AccessList list;
    security->GetKeySecurity(RegRoot::LocalMachine, platform::kSettingsKey, list);
    EXPECT_EQ(std::count_if(list.entries.begin(), list.entries.end(), [](const platform::AccessEntry& e) { return e.sid == "S-1-1-0"; }), 1);
}

TEST_F(SecurityPosixTest, QORElevMakesNoMissingKeyAndOpensNothing)
{
    testing::ProcessOptions options;
    options.setEnv["QORVANE_MACHINE_REGISTRY"] = machine.string();
    testing::ProcessResult run = testing::RunProcess({ QORELEV_PATH }, options);
    EXPECT_EQ(run.exitCode, 0);
    // With no key present the helper still exits 0, but it creates nothing and does not open the
    // hive.
    EXPECT_FALSE(fs::exists(machine / "Software")) << "the key is not created";
    EXPECT_EQ(Permissions(machine) & fs::perms::others_write, fs::perms::none);
    // ChangeRegistryPermissions also returns 0 for a missing key and creates nothing either.
    EXPECT_EQ(ChangeRegistryPermissions(*security), 0);
    EXPECT_FALSE(fs::exists(machine / "Software"));
}

// A key folder, or a file in it, that is a link somewhere else: neither the link's target nor
// anything else outside the hive is opened to everyone.
TEST_F(SecurityPosixTest, QORElevFollowsNoLink)
{
    // A folder outside the hive that only root can enter, holding a file that only root can read.
    fs::path outside = dir / "outside";
    fs::create_directories(outside);
    fs::permissions(outside, fs::perms(0700));
    std::ofstream(outside / "secret") << "root's";
    fs::permissions(outside / "secret", fs::perms(0600));

    fs::create_directories(KeyFolder().parent_path());
    // The key folder itself is a link to that folder, so any change through the link would reach
    // outside the hive.
    fs::create_directory_symlink(outside, KeyFolder());
    testing::ProcessOptions options;
    options.setEnv["QORVANE_MACHINE_REGISTRY"] = machine.string();
    EXPECT_EQ(testing::RunProcess({ QORELEV_PATH }, options).exitCode, 0);
    EXPECT_EQ(ChangeRegistryPermissions(*security), 0);
    EXPECT_EQ(Permissions(outside), fs::perms(0700)) << "the linked folder is not opened";

    // Removing the link and creating a real key checks the second case: link files inside a
    // genuine key folder.
    fs::remove(KeyFolder());
    ASSERT_TRUE(CreateMachineKey());
    fs::create_symlink(outside / "secret", KeyFolder() / platform::FileRegistry::kLockFileName);
    fs::create_symlink(outside / "secret", KeyFolder() / platform::FileRegistry::kValuesFileName);
    // The key folder is opened, so the result is 1, but the linked lock and values files keep the
    // target's mode.
    EXPECT_EQ(ChangeRegistryPermissions(*security), 1) << "the key itself is opened";
    EXPECT_EQ(Permissions(outside / "secret"), fs::perms(0600)) << "linked files are left alone";
    // nobody still cannot read the target file, so access was not granted by any other route
    // either.
    EXPECT_EQ(testing::RunAsNobody([&] { return ::access((outside / "secret").c_str(), R_OK) == 0 ? 1 : 0; }), 0);
}

// Elevation through a stand-in for pkexec on the search path that records what it was given.
class ElevatedStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The recording script writes each argument it receives on its own line to this file.
        record = dir / "record";
        // getenv may return null, and an empty path is kept so TearDown can restore it.
        path = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", (dir.path().string() + ":" + path).c_str(), 1);
        ::setenv("QOR_EXPECTED_PARENT", std::to_string(::getpid()).c_str(), 1);
        ::setenv("QORVANE_MACHINE_REGISTRY", (dir / "chosen-by-the-user").c_str(), 1);
        ::setenv("QORVANE_USERS_REGISTRY", (dir / "chosen-by-the-user").c_str(), 1);
    }
    // Restores PATH and clears the variables so that later tests run with the real environment.
    void TearDown() override
    {
        ::setenv("PATH", path.c_str(), 1);
        ::unsetenv("QOR_EXPECTED_PARENT");
        ::unsetenv("QORVANE_MACHINE_REGISTRY");
        ::unsetenv("QORVANE_USERS_REGISTRY");
    }

    void StandIn(const std::string& body)
    {
        // The script is named pkexec in the folder put first on PATH, and it is made executable
        // with 0755.
        fs::path program = dir / "pkexec";
        std::ofstream(program) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(program, fs::perms(0755));
    }

    std::string Recorded() const
    {
        // Reads the whole file; it is empty if the script never ran or refused before writing.
        std::ifstream in(record);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    testing::TempDir dir;
    fs::path record;
    std::string path;
};

TEST_F(ElevatedStartTest, PkexecSeesALivingParentAndNoRegistryPlaceOfTheUser)
{
    // pkexec's own rule: a caller whose parent has gone is refused.
    StandIn("[ \"$PPID\" = \"$QOR_EXPECTED_PARENT\" ] || { echo 'Refusing to render service to dead parents.' >&2; exit 127; }\n"
            "printf '%s\\n' \"$@\" > '" + record.string() + "'");
    // The script refuses unless its parent process is this test, whose id is in
    // QOR_EXPECTED_PARENT, and otherwise records its arguments.
    auto security = platform::CreateSystemSecurity();
    EXPECT_TRUE(security->StartElevated({ "/e", "HOST\\ann", "S-1-22-1-1000", "Page3" }));
    std::string recorded = Recorded();
    // The elevated command begins with env, and the four arguments given arrive last and
    // unchanged.
    EXPECT_TRUE(recorded.starts_with("env\n")) << recorded;
    EXPECT_TRUE(recorded.ends_with("\n/e\nHOST\\ann\nS-1-22-1-1000\nPage3\n")) << recorded;
    // No registry location variable set by the user reaches the elevated command line.
    EXPECT_EQ(recorded.find("QORVANE_"), std::string::npos) << "root opens no folder the user names";
}

TEST_F(ElevatedStartTest, RefusedOrFailedElevationIsReported)
{
    auto security = platform::CreateSystemSecurity();
    // Exit codes 126 and 127 from pkexec both count as a failed start.
    for (int code : { 126, 127 }) {
        StandIn("exit " + std::to_string(code));
        EXPECT_FALSE(security->StartElevated({ "/e", "u", "S-1-22-1-1000", "Page1" })) << code;
    }
    // With pkexec removed and PATH reduced to the temporary folder, no such program can be found.
    fs::remove(dir / "pkexec");
    ::setenv("PATH", dir.path().c_str(), 1);
    EXPECT_FALSE(security->StartElevated({ "/e", "u", "S-1-22-1-1000", "Page1" })) << "no pkexec at all";
}

} // namespace
} // namespace qor
