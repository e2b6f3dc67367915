#pragma once

#include "tools/ctl/CtlContext.h"

namespace qor::ctl {

// qorctl password encode | password set. The password is read from the context's input (one final
// line break is not part of it); encode prints its stored form, set stores it as SetPassword.
int RunPassword(CtlContext& context, CtlArguments arguments);

} // namespace qor::ctl
