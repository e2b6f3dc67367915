// QORElev: opens the machine-wide settings key to every user of the computer, and nothing else.
// It takes no arguments, shows nothing and always exits with 0; run it as root (through sudo or
// pkexec).

#include "common/elevation/AccessRights.h"
#include "platform/Security.h"

#include <memory>

int main()
{
    std::unique_ptr<qor::platform::Security> security = qor::platform::CreateSystemSecurity();
    qor::ChangeRegistryPermissions(*security, false);
    return 0;
}
