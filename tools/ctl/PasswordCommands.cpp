/*
 * Turns a password read from the input into its stored form through EncodeConfigPassword, then
 * prints that form or writes it as SetPassword into the user or machine-wide key that the record
 * selects.
 */
#include "tools/ctl/PasswordCommands.h"

#include "saver/input/ConfigPassword.h"

#include <ostream>

namespace qor::ctl {

namespace {

constexpr std::string_view kUsage = "usage: qorctl password encode | qorctl password set  (password on standard input)";

} // namespace

int RunPassword(CtlContext& context, CtlArguments arguments)
{
    // The subcommand is checked before the input is read, so a wrong call never consumes the
    // secret.
    if (arguments.size() != 1 || (arguments[0] != "encode" && arguments[0] != "set"))
        return context.Fail(kUsage);
    CSettingsRecord record = context.Load();
    std::optional<std::string> stored = EncodeConfigPassword(context.ReadSecret(), record, context.store);
    // An empty result is reported as the password being too long; nothing is printed or stored.
    if (!stored)
        return context.Fail("the password is longer than " + std::to_string(kConfigPasswordMax) + " bytes");
    if (arguments[0] == "encode") {
        context.out << *stored << '\n';
        return kExitOk;
    }
    if (!context.store.WriteProfileStringNew(record.m_bMakeSettingsCommon != 0, "SetPassword", *stored,
            record.PassedTextSID))
        return context.Fail("cannot write SetPassword: the settings key refused the write");
    return kExitOk;
}

} // namespace qor::ctl
