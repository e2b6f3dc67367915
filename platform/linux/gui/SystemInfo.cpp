/*
 * Names the effective user as the short host name, a backslash and the user name: host "box.lan"
 * and user "ann" give "box\ann".
 */
#include "platform/SystemInfo.h"

#include <pwd.h>
#include <unistd.h>

#include <array>

namespace qor::platform {

std::string CurrentUserQualifiedName()
{
    std::array<char, 256> host {};
    // Passing one less than the size keeps the zeroed last byte as a terminator even if the name
    // is cut short.
    if (::gethostname(host.data(), host.size() - 1) != 0)
        host[0] = '\0';
    const passwd* user = ::getpwuid(::geteuid());
    if (!user || !user->pw_name)
        return {};
    std::string domain = host.data();
    if (size_t dot = domain.find('.'); dot != std::string::npos)
        domain.resize(dot);
    return domain + "\\" + user->pw_name;
}

} // namespace qor::platform
