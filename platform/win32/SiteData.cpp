#include "platform/SiteData.h"

namespace qor::platform {

// The WebBrowser control keeps cookies in the system's own store, shared with every program that
// uses it: clearing that store is the user's choice in the system's Internet Options.
bool ForgetSiteData(std::string& error)
{
    error = "on Windows the system keeps the pages' cookies: delete them in Internet Options";
    return false;
}

} // namespace qor::platform
