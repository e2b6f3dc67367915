/*
 * Gives every qorctl command its shared steps: load a fresh settings record from the store, report
 * a refusal on the error stream with the usage exit code, and read a secret from the input stream.
 */
#include "tools/ctl/CtlContext.h"

#include <istream>
#include <iterator>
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

std::string CtlContext::ReadSecret() const
{
    std::string secret(std::istreambuf_iterator<char>(in), {});
    if (secret.ends_with('\n'))
        secret.pop_back();
    if (secret.ends_with('\r'))
        secret.pop_back();
    return secret;
}

} // namespace qor::ctl
