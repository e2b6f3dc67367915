#pragma once

#include "tools/ctl/CtlContext.h"

namespace qor::ctl {

// qorctl forget-sites: removes the cookies and site storage the page engine kept for this user.
int RunForgetSites(CtlContext& context, CtlArguments arguments);

} // namespace qor::ctl
