#pragma once

#include "tools/ctl/CtlContext.h"

#include <istream>

namespace qor::ctl {

// qorctl list | get NAME | set NAME VALUE | set SECRET-NAME (the value read from `input`)
int RunList(CtlContext& context, CtlArguments arguments);
int RunGet(CtlContext& context, CtlArguments arguments);
int RunSet(CtlContext& context, CtlArguments arguments, std::istream& input);
// The same with a secret on standard input.
int RunSet(CtlContext& context, CtlArguments arguments);

} // namespace qor::ctl
