#pragma once

#include "tools/ctl/CtlContext.h"

namespace qor::ctl {

// qorctl playlist export FILE | playlist import FILE [--replace]
// Both go through the rows of the Display List page, so a list travels exactly as the
// configuration sheet would save or load it.
int RunPlaylist(CtlContext& context, CtlArguments arguments);

} // namespace qor::ctl
