#pragma once

#include "platform/Security.h"

#include <cstdint>
#include <string_view>

namespace qor {

// The machine-wide settings key opened to every user: the account's earlier explicit entries
// are dropped, its new entry follows the other explicit entries and comes before the inherited
// ones, and the list keeps its protected or auto-inherited state. Returns 1 when the new list was
// written, else 0.
int AddAccessRights(platform::Security& security, std::string_view account, uint32_t accessMask, bool log = true);

// AddAccessRights for "Everyone" with all rights, as the elevated start and QORElev run it.
int ChangeRegistryPermissions(platform::Security& security, bool log = true);

// The list that results from adding the entry (the ordering rule above).
platform::AccessList WithAccessEntry(const platform::AccessList& old, const std::string& sid, uint32_t accessMask);

} // namespace qor
