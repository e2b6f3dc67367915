#pragma once

#include "platform/Security.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

// True only for a process with administrator rights (on Linux: uid 0); an administrator's
// ordinary session is not one.
bool IsAdmin(platform::Security& security);

// The text form of an account's security identifier, or empty.
std::string GetUserSidText(platform::Security& security, std::string_view account);

// The elevated start's arguments: "/e", the user, the user's identifier text and the page name.
std::vector<std::string> ElevatedArguments(platform::Security& security, std::string_view pageName);

// Starts this program elevated for the current user and the named page ("Page1" or "Page3").
// `saveFirst` writes what the asking sheet shows before anything starts, so the elevated copy
// begins from it. True when the elevated copy was started.
bool RunElevated(platform::Security& security, std::string_view pageName, const std::function<void()>& saveFirst);

// The identifier text that an elevated start received, when it is the well-formed identifier of
// a user who exists here; otherwise empty, so that no path is ever built from it.
std::string CheckPassedSid(platform::Security& security, std::string_view sid);

} // namespace qor
