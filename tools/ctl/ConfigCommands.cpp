/*
 * Implements the two config subcommands on top of CRemoteRegistry. write loads the settings record
 * from the context's store and writes it out as a configuration file. apply reads a file, checks
 * that it starts with the QOR-CFG marker, hands its text to CRemoteRegistry, and then saves the
 * record unless the checksum was bad.
 */
#include "tools/ctl/ConfigCommands.h"

#include "saver/remote/RemoteRegistry.h"
#include "saver/remote/UpdateFile.h"

#include <ostream>

namespace qor::ctl {

namespace {

constexpr std::string_view kUsage = "usage: qorctl config write FILE | qorctl config apply FILE";
constexpr std::string_view kConfigMagic = "QOR-CFG";

int Write(CtlContext& context, const std::string& path)
{
    CSettingsRecord record = context.Load();
    CRemoteRegistry remote(record, context.store);
    // A setting that holds a '|' is refused before any file is created, so a failed write leaves
    // no partial file behind.
    if (std::string_view name = remote.UnwritableSetting(); !name.empty())
        return context.Fail(std::string(name) + " holds a '|', which a configuration file cannot carry");
    if (remote.WriteConfigFile(path).empty())
        return context.Fail("cannot write the configuration file " + path);
    return kExitOk;
}

int Apply(CtlContext& context, const std::string& path)
{
    platform::OutsideFileRead file = ReadUpdateFile(path);
    if (!file.ok())
        return context.Fail("cannot read the configuration file " + path + ": "
            + std::string(platform::OutsideFileErrorText(file.error)));
    const std::string& text = file.text;
    if (!text.starts_with(kConfigMagic))
        return context.Fail(path + " is not a configuration file (it does not start with QOR-CFG)");

    CSettingsRecord record = context.Load();
    CRemoteRegistry remote(record, context.store);
    int result = remote.ApplyConfigText(record.m_bNoCRCCheck != 0, text);
    // On a bad checksum nothing was applied, so the record is not saved. For any other result, a
    // refused save exits with kExitUsage before the result is printed.
    if (result != CRemoteRegistry::kBadChecksum && !record.SaveSettings(context.store))
        return context.Fail("cannot apply " + path + ": the settings key refused the write");
    context.out << result << '\n';
    // A bad checksum exits 1; every other result that reaches here exits kExitOk.
    return result == CRemoteRegistry::kBadChecksum ? 1 : kExitOk;
}

} // namespace

int RunConfig(CtlContext& context, CtlArguments arguments)
{
    if (arguments.size() == 2 && arguments[0] == "write")
        return Write(context, arguments[1]);
    if (arguments.size() == 2 && arguments[0] == "apply")
        return Apply(context, arguments[1]);
    return context.Fail(kUsage);
}

} // namespace qor::ctl
