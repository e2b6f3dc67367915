#include "platform/Security.h"

#include "common/elevation/AccessRights.h"
#include "common/elevation/Elevation.h"
#include "platform/linux/FileRegistry.h"
#include "saver/settings/RegistryStore.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"
#include "tests/support/Unprivileged.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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
        if (::geteuid() != 0)
            GTEST_SKIP() << "changing another owner's access needs root";
        fs::permissions(dir.path(), fs::perms(0755));
        machine = dir / "machine";
        fs::create_directories(machine);
        ::setenv("QORVANE_MACHINE_REGISTRY", machine.c_str(), 1);
        security = platform::CreateSystemSecurity();
    }
    void TearDown() override { ::unsetenv("QORVANE_MACHINE_REGISTRY"); }

    fs::path KeyFolder() const
    {
        return machine / "Software" / "Brenlow Software" / "Qorvane" / "Qorvane Screen Saver";
    }

    // Writes a value to the machine key as the user "nobody"; 0 on success.
    int NobodyWrites()
    {
        return testing::RunAsNobody([&] {
            platform::FileRegistry registry(platform::FileRegistry::RootsFromEnvironment());
            auto opened = registry.OpenKey(RegRoot::LocalMachine, CRegistryStore::kSettingsKey);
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
    EXPECT_EQ(security->LookupAccountSid("Everyone"), "S-1-1-0");
    EXPECT_EQ(security->LookupAccountSid("root"), "S-1-22-1-0");
    EXPECT_EQ(security->LookupAccountSid("ANYHOST\\root"), "S-1-22-1-0");
    EXPECT_EQ(security->LookupAccountSid("no-such-user-here"), std::nullopt);
    EXPECT_TRUE(security->IsExistingUserSid("S-1-22-1-0"));
    EXPECT_FALSE(security->IsExistingUserSid("S-1-22-1-4000000000"));
    std::string name = security->CurrentUserName();
    EXPECT_TRUE(name.ends_with("\\root")) << name;
    EXPECT_EQ(GetUserSidText(*security, name), "S-1-22-1-0");
    EXPECT_EQ(CheckPassedSid(*security, "S-1-22-1-0"), "S-1-22-1-0");
}

TEST_F(SecurityPosixTest, OpenedKeyLetsEveryUserWriteTheCommonSettings)
{
    platform::FileRegistry registry(platform::FileRegistry::RootsFromEnvironment());
    auto created = registry.CreateKey(RegRoot::LocalMachine, CRegistryStore::kSettingsKey);
    ASSERT_TRUE(created.key);
    ASSERT_EQ(created.key->SetValue("ShowTicker", platform::MakeDwordValue(1)), platform::RegError::Success);
    fs::permissions(KeyFolder(), fs::perms(0755));
    ASSERT_NE(NobodyWrites(), 0) << "a key that is not opened refuses other users";

    ASSERT_EQ(ChangeRegistryPermissions(*security), 1);
    EXPECT_EQ(NobodyWrites(), 0);
    EXPECT_EQ(NobodyWrites(), 0) << "the values file keeps its permissions when rewritten";

    ASSERT_EQ(ChangeRegistryPermissions(*security), 1);
    platform::AccessList list;
    ASSERT_EQ(security->GetKeySecurity(RegRoot::LocalMachine, CRegistryStore::kSettingsKey, list), platform::RegError::Success);
    EXPECT_EQ(std::count_if(list.entries.begin(), list.entries.end(), [](const platform::AccessEntry& e) { return e.sid == "S-1-1-0"; }), 1);
    EXPECT_EQ(std::count_if(list.entries.begin(), list.entries.end(),
                  [](const platform::AccessEntry& e) { return e.sid == "S-1-1-0" && e.mask == platform::Security::kGenericAll; }),
        1);
}

TEST_F(SecurityPosixTest, NamedEntriesSurviveTheChange)
{
    ASSERT_EQ(security->EnsureKey(RegRoot::LocalMachine, CRegistryStore::kSettingsKey), platform::RegError::Success);
    struct passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    std::string nobodySid = "S-1-22-1-" + std::to_string(nobody->pw_uid);
    platform::AccessList list;
    ASSERT_EQ(security->GetKeySecurity(RegRoot::LocalMachine, CRegistryStore::kSettingsKey, list), platform::RegError::Success);
    list.entries.push_back({ nobodySid, platform::Security::kGenericRead, 0 });
    ASSERT_EQ(security->SetKeySecurity(RegRoot::LocalMachine, CRegistryStore::kSettingsKey, list), platform::RegError::Success);

    ASSERT_EQ(ChangeRegistryPermissions(*security), 1);
    platform::AccessList after;
    security->GetKeySecurity(RegRoot::LocalMachine, CRegistryStore::kSettingsKey, after);
    EXPECT_NE(std::find(after.entries.begin(), after.entries.end(), platform::AccessEntry { nobodySid, platform::Security::kGenericRead, 0 }),
        after.entries.end());
}

TEST_F(SecurityPosixTest, WithoutRootTheChangeFailsAndChangesNothing)
{
    ASSERT_EQ(security->EnsureKey(RegRoot::LocalMachine, CRegistryStore::kSettingsKey), platform::RegError::Success);
    fs::permissions(KeyFolder(), fs::perms(0755));
    int result = testing::RunAsNobody([] {
        auto unprivileged = platform::CreateSystemSecurity();
        if (unprivileged->IsAdmin())
            return 10;
        return ChangeRegistryPermissions(*unprivileged, false);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(fs::status(KeyFolder()).permissions() & fs::perms::others_write, fs::perms::none);
}

TEST_F(SecurityPosixTest, QORElevOpensTheKeyAndReportsNothing)
{
    testing::ProcessOptions options;
    options.setEnv["QORVANE_MACHINE_REGISTRY"] = machine.string();
    testing::ProcessResult run = testing::RunProcess({ QORELEV_PATH }, options);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(NobodyWrites(), 0);
    run = testing::RunProcess({ QORELEV_PATH, "ignored", "arguments" }, options);
    EXPECT_EQ(run.exitCode, 0);
    platform::AccessList list;
    security->GetKeySecurity(RegRoot::LocalMachine, CRegistryStore::kSettingsKey, list);
    EXPECT_EQ(std::count_if(list.entries.begin(), list.entries.end(), [](const platform::AccessEntry& e) { return e.sid == "S-1-1-0"; }), 1);
}

} // namespace
} // namespace qor
