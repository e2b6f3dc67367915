#pragma once

#include "platform/Registry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qor::platform {

// One access entry of a key's access list.
struct AccessEntry {
    static constexpr uint8_t kInherited = 0x10;   // received from the parent key
    static constexpr uint8_t kInheritOnly = 0x08; // passed on to new sub-keys and values only

    static constexpr uint8_t kAllowed = 0; // the entry's kind
    static constexpr uint8_t kDenied = 1;

    std::string sid;   // "S-1-1-0", "S-1-22-1-<uid>", "S-1-22-2-<gid>"
    uint32_t mask = 0; // generic rights: read 0x80000000, write 0x40000000, execute 0x20000000, all 0x10000000
    uint8_t flags = 0;
    uint8_t type = kAllowed; // Windows lists also deny; they must survive a rewrite of the list
    bool operator==(const AccessEntry&) const = default;
};

struct AccessList {
    bool present = true; // false: the key has no list at all
    std::vector<AccessEntry> entries;
    bool autoInherited = false;
    bool isProtected = false;
};

// Users, security identifiers, the administrator test and the access lists of settings keys.
class Security {
public:
    static constexpr uint32_t kGenericRead = 0x80000000;
    static constexpr uint32_t kGenericWrite = 0x40000000;
    static constexpr uint32_t kGenericExecute = 0x20000000;
    static constexpr uint32_t kGenericAll = 0x10000000;

    virtual ~Security() = default;

    // The calling process has administrator rights.
    virtual bool IsAdmin() = 0;
    // The current user's name in the domain-qualified form "DOMAIN\user"; empty when unknown.
    virtual std::string CurrentUserName() = 0;
    // The identifier of an account ("Everyone", "user" or "DOMAIN\user"), or nothing.
    virtual std::optional<std::string> LookupAccountSid(std::string_view account) = 0;
    // Whether the text names a user account that exists on this computer.
    virtual bool IsExistingUserSid(std::string_view sid) = 0;

    // The access list of a key and of what holds its values.
    virtual RegError GetKeySecurity(RegRoot root, std::string_view path, AccessList& out) = 0;
    virtual RegError SetKeySecurity(RegRoot root, std::string_view path, const AccessList& list) = 0;

    // Starts this program with administrator rights and these arguments, after the system has
    // asked the user; an argument vector, never a shell. False when it could not be started or
    // the user or the system refused it. Where the elevation service serves only a living caller
    // (pkexec), the call waits for the elevated copy to end.
    virtual bool StartElevated(const std::vector<std::string>& arguments) = 0;
};

// The running system's security services.
std::unique_ptr<Security> CreateSystemSecurity();

} // namespace qor::platform
