#pragma once

#include "tools/ctl/CtlContext.h"

namespace qor::ctl {

// qorctl config write FILE: the stored settings as a remote configuration file.
// qorctl config apply FILE: applies such a file as a remote update would (checked against its
// checksum unless NoCRCCheck is set) and prints the result: 0 applied, 1 checksum wrong and
// nothing applied (exit status 1), 2 applied and the same file as last time.
int RunConfig(CtlContext& context, CtlArguments arguments);

} // namespace qor::ctl
