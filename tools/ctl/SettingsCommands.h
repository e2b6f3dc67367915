#pragma once

#include "tools/ctl/CtlContext.h"

namespace qor::ctl {

// qorctl list | get NAME | set NAME VALUE | set SECRET-NAME (the value read from the context's input)
int RunList(CtlContext& context, CtlArguments arguments);
int RunGet(CtlContext& context, CtlArguments arguments);
int RunSet(CtlContext& context, CtlArguments arguments);

} // namespace qor::ctl
