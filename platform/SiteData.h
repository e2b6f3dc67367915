#pragma once

#include <string>

namespace qor::platform {

// Removes the cookies and site storage that the page engine kept for the current user. False,
// with the reason, when nothing could be removed or the system keeps them itself.
bool ForgetSiteData(std::string& error);

} // namespace qor::platform
