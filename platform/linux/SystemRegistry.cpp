/*
 * Supplies the system registry as a FileRegistry over the roots the environment gives.
 */
#include "platform/linux/FileRegistry.h"

namespace qor::platform {

std::unique_ptr<Registry> CreateSystemRegistry()
{
    return std::make_unique<FileRegistry>(FileRegistry::RootsFromEnvironment());
}

} // namespace qor::platform
