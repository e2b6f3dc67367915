#include "platform/OsVersion.h"

namespace qor::platform {

OsVersion CurrentOsVersion()
{
    // The desktop locks the session itself and no screen saver is ever asked for a password, as
    // on the NT family from the version that has the workstation lock on.
    return OsVersion { false, 10 };
}

} // namespace qor::platform
