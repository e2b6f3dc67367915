/*
 * Tests the platform Security interface on Windows: account and SID lookups, whether a SID names
 * an existing user, writing and reading back a registry key's access list, and the admin check.
 * SetUp creates an empty key under HKEY_CURRENT_USER with the raw API and closes it at once, so
 * every Security call opens the key itself by root and path; TearDown deletes the tree. One test
 * applies WithAccessEntry twice for Everyone and checks that a single explicit Everyone entry
 * remains between the other explicit entry and the inherited one.
 */
#include "common/elevation/AccessRights.h"
#include "platform/Security.h"

#include <gtest/gtest.h>

#include <windows.h>
#undef LookupAccountSid // the interface's name, not windows.h's macro

namespace qor {
namespace {

using platform::AccessEntry;
using platform::AccessList;
using platform::RegError;
using platform::RegRoot;

// The well-known SID of the Everyone group.
constexpr char kEveryone[] = "S-1-1-0";

// A key under the current user whose access list the test may rewrite.
class WinSecurityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = "Software\\Qorvane Tests\\Security " + std::to_string(GetCurrentProcessId()) + "-"
            + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        HKEY key = nullptr;
        // The key is only created here and closed at once; tests reach it again through Security
        // by root and path.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, std::wstring(path.begin(), path.end()).c_str(), 0, nullptr, 0,
                      KEY_READ, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        RegCloseKey(key);
    }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, std::wstring(path.begin(), path.end()).c_str()); }

    std::unique_ptr<platform::Security> security = platform::CreateSystemSecurity();
    std::string path;
};

TEST_F(WinSecurityTest, AccountsAndUsersAreKnown)
{
    // A known name maps to its SID string; an unknown name gives nullopt rather than an error
    // code.
    EXPECT_EQ(security->LookupAccountSid("Everyone"), std::optional<std::string>(kEveryone));
    EXPECT_EQ(security->LookupAccountSid("No Such Account Here"), std::nullopt);
    std::string user = security->CurrentUserName();
    ASSERT_NE(user.find('\\'), std::string::npos) << "domain-qualified: " << user;
    std::optional<std::string> sid = security->LookupAccountSid(user);
    ASSERT_TRUE(sid);
    EXPECT_TRUE(security->IsExistingUserSid(*sid));
    // A group's SID, a well-formed SID naming no account and text that is no SID all answer false.
    EXPECT_FALSE(security->IsExistingUserSid(kEveryone)) << "a group is no user";
    EXPECT_FALSE(security->IsExistingUserSid("S-1-5-21-1-2-3-99999"));
    EXPECT_FALSE(security->IsExistingUserSid("not an identifier"));
}

TEST_F(WinSecurityTest, AnAccessListIsWrittenAndReadBackWithItsDenyEntriesAndControl)
{
    AccessList list;
    // A protected list blocks inheritance from the parent, and the read-back list must report that
    // control bit.
    list.isProtected = true;
    list.entries = {
        { "S-1-5-32-545", 0x00020019, 0, AccessEntry::kDenied },
        { "S-1-5-18", 0x000F003F, 0, AccessEntry::kAllowed },
        { kEveryone, 0x00020019, 0x02, AccessEntry::kAllowed },
    };
    ASSERT_EQ(security->SetKeySecurity(RegRoot::CurrentUser, path, list), RegError::Success);
    AccessList read;
    ASSERT_EQ(security->GetKeySecurity(RegRoot::CurrentUser, path, read), RegError::Success);
    EXPECT_TRUE(read.present);
    EXPECT_TRUE(read.isProtected);
    // Entries compare in order, so the SIDs, masks, flags and types must all come back as written
    // and in the same sequence.
    EXPECT_EQ(read.entries, list.entries);
}

TEST_F(WinSecurityTest, AddingEveryoneTwiceLeavesOneEntryAfterTheExplicitOnes)
{
    AccessList list;
    list.entries = {
        { "S-1-5-18", 0x000F003F, 0, AccessEntry::kAllowed },
        { kEveryone, 0x00020019, 0, AccessEntry::kAllowed },
        { "S-1-5-32-544", 0x000F003F, AccessEntry::kInherited, AccessEntry::kAllowed },
    };
    ASSERT_EQ(security->SetKeySecurity(RegRoot::CurrentUser, path, list), RegError::Success);
    AccessList before;
    ASSERT_EQ(security->GetKeySecurity(RegRoot::CurrentUser, path, before), RegError::Success);
    AccessList once = WithAccessEntry(before, kEveryone, platform::Security::kGenericAll);
    ASSERT_EQ(security->SetKeySecurity(RegRoot::CurrentUser, path, once), RegError::Success);
    AccessList read;
    ASSERT_EQ(security->GetKeySecurity(RegRoot::CurrentUser, path, read), RegError::Success);
    AccessList twice = WithAccessEntry(read, kEveryone, platform::Security::kGenericAll);
    ASSERT_EQ(security->SetKeySecurity(RegRoot::CurrentUser, path, twice), RegError::Success);
    ASSERT_EQ(security->GetKeySecurity(RegRoot::CurrentUser, path, read), RegError::Success);

    // After two additions there are still three entries: System, one Everyone entry with no flags,
    // and the inherited entry last.
    ASSERT_EQ(read.entries.size(), 3u);
    EXPECT_EQ(read.entries[0].sid, "S-1-5-18");
    EXPECT_EQ(read.entries[1].sid, kEveryone);
    EXPECT_EQ(read.entries[1].flags, 0);
    EXPECT_EQ(read.entries[2].flags & AccessEntry::kInherited, AccessEntry::kInherited);
}

TEST_F(WinSecurityTest, AMissingKeyIsNotFound)
{
    AccessList read;
    // Neither reading nor writing creates the missing subkey; both report FileNotFound.
    EXPECT_EQ(security->GetKeySecurity(RegRoot::CurrentUser, path + "\\absent", read), RegError::FileNotFound);
    EXPECT_EQ(security->SetKeySecurity(RegRoot::CurrentUser, path + "\\absent", AccessList {}), RegError::FileNotFound);
}

// Wine gives every process an administrator's unrestricted token, so the filtered token of an
// administrator's ordinary session (where IsAdmin must answer false) cannot be shown here; the
// decision built on it is tested through the fakes.
TEST_F(WinSecurityTest, UnderWineTheProcessIsAnAdministrator)
{
    EXPECT_TRUE(security->IsAdmin());
}

} // namespace
} // namespace qor
