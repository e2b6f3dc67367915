#pragma once

#include "tools/ctl/CtlContext.h"

namespace qor::ctl {

// qorctl update now: fetches RemoteUpdateURL (or reads it as a file), applies what arrives as the
// Admin Options page's "Update Now" does, records LastUpdateResult and prints it. Exit 0 when the
// settings hold what the address offers (applied or unchanged), 1 when the update failed.
int RunUpdate(CtlContext& context, CtlArguments arguments);

} // namespace qor::ctl
