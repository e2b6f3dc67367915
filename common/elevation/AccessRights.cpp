#include "common/elevation/AccessRights.h"

#include "common/trace/DebugLog.h"
#include "platform/Registry.h"

#include <string>

namespace qor {

platform::AccessList WithAccessEntry(const platform::AccessList& old, const std::string& sid, uint32_t accessMask)
{
    using platform::AccessEntry;
    platform::AccessList list;
    list.present = true;
    list.autoInherited = old.present && old.autoInherited;
    list.isProtected = old.present && !old.autoInherited && old.isProtected;

    size_t next = 0;
    if (old.present) {
        for (; next < old.entries.size(); ++next) {
            const AccessEntry& entry = old.entries[next];
            if (entry.flags & AccessEntry::kInherited)
                break;
            if (entry.sid != sid)
                list.entries.push_back(entry);
        }
    }
    list.entries.push_back({ sid, accessMask, 0 });
    if (old.present) {
        for (; next < old.entries.size(); ++next)
            list.entries.push_back(old.entries[next]);
    }
    return list;
}

int AddAccessRights(platform::Security& security, std::string_view account, uint32_t accessMask, bool log)
{
// QORElev runs the same steps without trace lines.
#define TRACE(...)                  \
    do {                            \
        if (log)                    \
            DebugLog(__VA_ARGS__);  \
    } while (false)

    TRACE("Starting AddAccessRights Key = %.*s, Account = %.*s AccessMask = %x", int(platform::kSettingsKey.size()),
        platform::kSettingsKey.data(), int(account.size()), account.data(), accessMask);

    int result = 0;
    std::optional<std::string> sid = security.LookupAccountSid(account);
    const std::string_view key = platform::kSettingsKey;
    platform::AccessList old;
    if (!sid) {
        TRACE("LookupAccountName() failed. Error %d", 1332);
    } else if (platform::RegError error = security.GetKeySecurity(platform::RegRoot::LocalMachine, key, old);
               error != platform::RegError::Success) {
        // A missing key is not made here: nothing is created, let alone opened to everyone.
        TRACE("RegOpenKeyEx FAILED ABORTING");
    } else {
        TRACE("RegOpenKeyEx Opened");
        TRACE("RegGetKeySecurity returns length = %zu", old.entries.size());
        platform::AccessList updated = WithAccessEntry(old, *sid, accessMask);
        error = security.SetKeySecurity(platform::RegRoot::LocalMachine, key, updated);
        if (error == platform::RegError::Success) {
            TRACE("RegSetKeySecurity PASSED");
            result = 1;
        } else {
            TRACE("RegSetKeySecurity() failed. Error %d", int(error));
        }
    }
    TRACE("AddAccessRights clean up");
    return result;
}

#undef TRACE

int ChangeRegistryPermissions(platform::Security& security, bool log)
{
    if (log)
        DebugLog("Starting ChangeRegistryPermissions");
    int result = AddAccessRights(security, "Everyone", platform::Security::kGenericAll, log);
    if (log)
        DebugLog("AddAccessRights returns %i", result);
    return result;
}

} // namespace qor
