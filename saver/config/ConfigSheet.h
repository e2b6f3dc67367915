#pragma once

#include "saver/config/ConfigContext.h"

namespace qor {

// Runs the configuration sheet modally on the given page (the first page when there is no such
// page), as start-up's DoConfig does: the pages take the settings record's values, the sheet
// shows, and on OK the pages' values are copied back into the record. True on OK; the caller
// then writes the record (SaveSettings).
bool RunConfigSheet(CConfigContext& context, int startPage);

} // namespace qor
