#include "platform/SystemInfo.h"

#include "platform/Security.h"

namespace qor::platform {

// "DOMAIN\user", as the security service names the user it runs as.
std::string CurrentUserQualifiedName() { return CreateSystemSecurity()->CurrentUserName(); }

} // namespace qor::platform
