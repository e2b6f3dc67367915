#pragma once

#include "saver/settings/RegistryStore.h"
#include "saver/settings/SettingsRecord.h"

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

namespace qor::ctl {

// What every command of qorctl works with: the real settings store of this user and machine, the
// stream secrets are read from and the streams to answer on.
struct CtlContext {
    CRegistryStore& store;
    std::istream& in;
    std::ostream& out;
    std::ostream& err;

    // The record as the screen saver would load it.
    CSettingsRecord Load() const;
    // One clear line on the error stream; the exit code every refused command returns.
    int Fail(std::string_view message) const;
    // A secret given on the input stream (never on the command line, which other users can read):
    // all of it but one final line break.
    std::string ReadSecret() const;
};

using CtlArguments = std::span<const std::string>;

constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;

} // namespace qor::ctl
