#include "common/elevation/Elevation.h"

#include "common/elevation/Sid.h"
#include "common/trace/DebugLog.h"

namespace qor {

bool IsAdmin(platform::Security& security)
{
    return security.IsAdmin();
}

std::string GetUserSidText(platform::Security& security, std::string_view account)
{
    std::optional<std::string> sid = security.LookupAccountSid(account);
    if (!sid)
        return {};
    // Only a text that reads back as an identifier is passed on.
    std::optional<Sid> parsed = ParseSidText(*sid);
    return parsed ? SidToText(*parsed) : std::string();
}

std::vector<std::string> ElevatedArguments(platform::Security& security, std::string_view pageName)
{
    std::string user = security.CurrentUserName();
    std::string sid = GetUserSidText(security, user);
    DebugLog("Current user is = %s UserSID = %s", user.c_str(), sid.c_str());
    return { "/e", user, sid, std::string(pageName) };
}

bool RunElevated(platform::Security& security, std::string_view pageName, const std::function<void()>& saveFirst)
{
    DebugLog("--- Inside RunElevated ---");
    std::vector<std::string> arguments = ElevatedArguments(security, pageName);
    saveFirst();
    DebugLog("After WriteReg");
    bool started = security.StartElevated(arguments);
    if (!started)
        DebugLog("RunElevated: the elevated start failed or was declined");
    DebugLog("--- Leaving RunElevated --- bRet = %i", started ? 1 : 0);
    return started;
}

std::string CheckPassedSid(platform::Security& security, std::string_view sid)
{
    if (!IsUserSidText(sid) || !security.IsExistingUserSid(sid)) {
        DebugLog("Refusing the passed user identifier \"%.*s\"", int(sid.size()), sid.data());
        return {};
    }
    return std::string(sid);
}

} // namespace qor
