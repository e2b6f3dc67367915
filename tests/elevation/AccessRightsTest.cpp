/*
 * Tests WithAccessEntry, which returns a copy of an access list holding one explicit entry for an
 * account, and ChangeRegistryPermissions and AddAccessRights, which apply such a change through a
 * FakeSecurity. The fake keeps an access list per key and counts writes. It can lack an account,
 * refuse opening or refuse writing, so tests check that each failure writes nothing and returns 0.
 */
#include "common/elevation/AccessRights.h"

#include "platform/Registry.h"
#include "tests/fakes/FakeSecurity.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

using platform::AccessEntry;
using platform::AccessList;
using platform::Security;

// The fake holds the settings key's access list under this name.
const std::string kKey(platform::kSettingsKey);
constexpr uint8_t kInherited = AccessEntry::kInherited;

TEST(AccessRightsTest, NewEntryGoesAfterExplicitAndBeforeInheritedEntries)
{
    AccessList old;
    old.entries = {
        { "S-1-22-1-0", Security::kGenericAll, 0 },
        { "S-1-1-0", Security::kGenericRead, 0 },
        { "S-1-22-2-100", Security::kGenericRead, 0 },
        { "S-1-22-2-0", Security::kGenericRead, kInherited },
        { "S-1-1-0", Security::kGenericRead, kInherited },
    };
    // The explicit kGenericRead entry for "S-1-1-0" is removed. The new kGenericAll entry follows
    // "S-1-22-2-100", the last explicit one, ahead of the inherited entries.
    AccessList updated = WithAccessEntry(old, "S-1-1-0", Security::kGenericAll);
    std::vector<AccessEntry> expected = {
        { "S-1-22-1-0", Security::kGenericAll, 0 },
        { "S-1-22-2-100", Security::kGenericRead, 0 },
        { "S-1-1-0", Security::kGenericAll, 0 },
        { "S-1-22-2-0", Security::kGenericRead, kInherited },
        { "S-1-1-0", Security::kGenericRead, kInherited },
    };
    EXPECT_EQ(updated.entries, expected) << "earlier explicit entries of the account go; inherited ones stay";
}

TEST(AccessRightsTest, AnAbsentListGetsTheSingleEntry)
{
    AccessList absent;
    absent.present = false;
    absent.entries = { { "S-1-22-1-0", Security::kGenericAll, 0 } };
    // Entries of a list marked absent are dropped; the result is present and holds only the new
    // entry.
    AccessList updated = WithAccessEntry(absent, "S-1-1-0", Security::kGenericAll);
    EXPECT_TRUE(updated.present);
    EXPECT_EQ(updated.entries, (std::vector<AccessEntry> { { "S-1-1-0", Security::kGenericAll, 0 } }));
}

TEST(AccessRightsTest, ProtectionAndAutoInheritanceAreKept)
{
    AccessList list;
    list.isProtected = true;
    EXPECT_TRUE(WithAccessEntry(list, "S-1-1-0", 1).isProtected);
    list = {};
    list.autoInherited = true;
    AccessList updated = WithAccessEntry(list, "S-1-1-0", 1);
    EXPECT_TRUE(updated.autoInherited);
    EXPECT_FALSE(updated.isProtected);
}

TEST(AccessRightsTest, RunningTwiceLeavesOneEntry)
{
    testing::FakeSecurity security;
    security.lists[kKey].entries = { { "S-1-22-1-0", Security::kGenericAll, 0 } };
    // Each successful run returns 1; the second replaces the entry the first added instead of
    // adding another.
    EXPECT_EQ(ChangeRegistryPermissions(security), 1);
    EXPECT_EQ(ChangeRegistryPermissions(security), 1);
    const auto& entries = security.lists[kKey].entries;
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [](const AccessEntry& e) { return e.sid == "S-1-1-0"; }), 1);
    EXPECT_EQ(entries.size(), 2u);
}

TEST(AccessRightsTest, FailuresChangeNothingAndReturnZero)
{
    testing::FakeSecurity unknownAccount;
    unknownAccount.accounts.erase("Everyone");
    EXPECT_EQ(ChangeRegistryPermissions(unknownAccount), 0);
    EXPECT_EQ(unknownAccount.writes, 0);

    testing::FakeSecurity noRights;
    noRights.refuseOpen = true;
    EXPECT_EQ(ChangeRegistryPermissions(noRights), 0);
    EXPECT_EQ(noRights.writes, 0);

    testing::FakeSecurity refused;
    refused.refuseWrites = true;
    // Refused writes also make AddAccessRights return 0.
    EXPECT_EQ(AddAccessRights(refused, "Everyone", Security::kGenericAll, false), 0);
}

TEST(AccessRightsTest, AMissingKeyIsNeitherMadeNorOpened)
{
    testing::FakeSecurity security;
    // With no list for the key, the call returns 0 and the fake gains no entry for it.
    EXPECT_EQ(ChangeRegistryPermissions(security), 0);
    EXPECT_EQ(security.writes, 0);
    EXPECT_TRUE(security.lists.empty());
}

} // namespace
} // namespace qor
