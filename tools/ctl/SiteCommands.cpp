/*
 * Runs forget-sites: it takes no arguments and passes on the error text that
 * platform::ForgetSiteData reports when it fails.
 */
#include "tools/ctl/SiteCommands.h"

#include "platform/SiteData.h"

namespace qor::ctl {

int RunForgetSites(CtlContext& context, CtlArguments arguments)
{
    if (!arguments.empty())
        return context.Fail("usage: qorctl forget-sites");
    std::string error;
    if (!platform::ForgetSiteData(error))
        return context.Fail("cannot forget the sites' data: " + error);
    return kExitOk;
}

} // namespace qor::ctl
