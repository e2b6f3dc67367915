/*
 * Creates the user's emulation key if needed and stores kModernDocumentMode as a DWORD named after
 * the program; an empty name writes nothing.
 */
#include "platform/win32/browser/BrowserEmulation.h"

namespace qor::platform::win32 {

bool RequestModernDocumentMode(Registry& registry, std::string_view programName)
{
    if (programName.empty())
        return false;
    OpenKeyResult key = registry.CreateKey(RegRoot::CurrentUser, kBrowserEmulationKey);
    if (key.error != RegError::Success || !key.key)
        return false;
    return key.key->SetValue(programName, MakeDwordValue(kModernDocumentMode)) == RegError::Success;
}

} // namespace qor::platform::win32
