/*
 * Reports whether the system is of the Windows 95/98/Me family, and its major version; false and 0
 * when the query fails.
 */
#include "platform/OsVersion.h"

#include <windows.h>

namespace qor::platform {

OsVersion CurrentOsVersion()
{
    OSVERSIONINFOA info {};
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExA(&info))
        return OsVersion { false, 0 };
    return OsVersion { info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS, uint32_t(info.dwMajorVersion) };
}

} // namespace qor::platform
