#include "tools/ctl/ConfigCommands.h"

#include "saver/remote/RemoteRegistry.h"

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

namespace qor::ctl {

namespace {

constexpr std::string_view kUsage = "usage: qorctl config write FILE | qorctl config apply FILE";
constexpr std::string_view kConfigMagic = "QOR-CFG";

int Write(CtlContext& context, const std::string& path)
{
    CSettingsRecord record = context.Load();
    CRemoteRegistry remote(record, context.store);
    if (std::string_view name = remote.UnwritableSetting(); !name.empty())
        return context.Fail(std::string(name) + " holds a '|', which a configuration file cannot carry");
    if (remote.WriteConfigFile(path).empty())
        return context.Fail("cannot write the configuration file " + path);
    return kExitOk;
}

int Apply(CtlContext& context, const std::string& path)
{
    std::error_code error;
    std::ifstream file(path, std::ios::binary);
    if (!std::filesystem::is_regular_file(path, error) || !file)
        return context.Fail("cannot open the configuration file " + path);
    std::ostringstream content;
    content << file.rdbuf();
    if (file.bad())
        return context.Fail("cannot read the configuration file " + path);
    std::string text = std::move(content).str();
    if (!text.starts_with(kConfigMagic))
        return context.Fail(path + " is not a configuration file (it does not start with QOR-CFG)");

    CSettingsRecord record = context.Load();
    CRemoteRegistry remote(record, context.store);
    int result = remote.ApplyConfigText(record.m_bNoCRCCheck != 0, text);
    if (result != CRemoteRegistry::kBadChecksum)
        record.SaveSettings(context.store);
    context.out << result << '\n';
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
