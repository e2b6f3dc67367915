/*
 * Answers the security calls from public fields that a test sets beforehand and reads afterwards.
 * Account names map to SIDs through accounts, and only SIDs in existingUsers count as existing
 * users. Key access lists live in lists, keyed by path alone, so the root argument is ignored.
 * refuseOpen and refuseWrites make the key calls fail with AccessDenied, and writes counts only
 * the SetKeySecurity calls that succeed.
 */
#pragma once

#include "platform/Security.h"

#include <map>
#include <set>

namespace qor::testing {

// Accounts and key access lists in memory.
class FakeSecurity final : public platform::Security {
public:
    bool IsAdmin() override { return admin; }
    std::string CurrentUserName() override { return userName; }
    std::optional<std::string> LookupAccountSid(std::string_view account) override
    {
        auto found = accounts.find(std::string(account));
        if (found == accounts.end())
            return std::nullopt;
        return found->second;
    }
    bool IsExistingUserSid(std::string_view sid) override { return existingUsers.count(std::string(sid)) > 0; }
    // refuseOpen is checked first, so it fails even a path that has a list; a path with no list
    // gives FileNotFound and leaves out untouched.
    platform::RegError GetKeySecurity(platform::RegRoot, std::string_view path, platform::AccessList& out) override
    {
        if (refuseOpen)
            return platform::RegError::AccessDenied;
        auto found = lists.find(std::string(path));
        if (found == lists.end())
            return platform::RegError::FileNotFound;
        out = found->second;
        return platform::RegError::Success;
    }
    platform::RegError SetKeySecurity(platform::RegRoot, std::string_view path, const platform::AccessList& list) override
    {
        if (refuseWrites)
            return platform::RegError::AccessDenied;
        lists[std::string(path)] = list;
        ++writes;
        return platform::RegError::Success;
    }

    // The arguments are recorded even when elevationStarts makes the call report failure.
    bool StartElevated(const std::vector<std::string>& arguments) override
    {
        elevatedStarts.push_back(arguments);
        return elevationStarts;
    }

    bool admin = false;
    std::vector<std::vector<std::string>> elevatedStarts;
    bool elevationStarts = true;
    std::string userName = "HOST\\ann";
    std::map<std::string, std::string> accounts = { { "Everyone", "S-1-1-0" }, { "HOST\\ann", "S-1-22-1-1000" } };
    std::set<std::string> existingUsers = { "S-1-22-1-1000" };
    std::map<std::string, platform::AccessList> lists;
    bool refuseOpen = false;
    bool refuseWrites = false;
    int writes = 0;
};

} // namespace qor::testing
