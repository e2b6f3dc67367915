#include "tools/ctl/CtlContext.h"

#include <ostream>

namespace qor::ctl {

CSettingsRecord CtlContext::Load() const
{
    CSettingsRecord record;
    record.LoadSettings(store);
    return record;
}

int CtlContext::Fail(std::string_view message) const
{
    err << "qorctl: " << message << '\n';
    return kExitUsage;
}

} // namespace qor::ctl
