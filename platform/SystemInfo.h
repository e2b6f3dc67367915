#pragma once

#include <string>

namespace qor::platform {

// The current user in the "domain\user" form; empty when it cannot be had.
std::string CurrentUserQualifiedName();

} // namespace qor::platform
