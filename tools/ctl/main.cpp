/*
 * Entry point of qorctl. It converts the program arguments, answers help or a missing command with
 * the usage text, and otherwise builds the registry store and a CtlContext on the standard
 * streams. The first argument picks an entry of kCommands by exact name, and the remaining
 * arguments are passed on as a subspan. kCommands also supplies the usage text, so an entry added
 * there is both runnable and listed.
 */
#include "platform/Clock.h"
#include "platform/DebugOutput.h"
#include "platform/Processes.h"
#include "platform/Registry.h"
#include "tools/ctl/CtlContext.h"
#include "tools/ctl/ConfigCommands.h"
#include "tools/ctl/PasswordCommands.h"
#include "tools/ctl/PlaylistCommands.h"
#include "tools/ctl/SettingsCommands.h"
#include "tools/ctl/SiteCommands.h"
#include "tools/ctl/UpdateCommands.h"

#include <array>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace qor;
using namespace qor::ctl;

namespace {

// The name is matched exactly against the first argument. Usage is printed after a two-space
// indent, and its continuation lines carry their own two spaces after each newline.
struct Command {
    std::string_view name;
    int (*run)(CtlContext&, CtlArguments);
    std::string_view usage;
};

constexpr std::array kCommands = {
    Command { "list", RunList, "list                 every setting as NAME=VALUE" },
    Command { "get", RunGet, "get NAME             one setting's value" },
    Command { "set", RunSet, "set NAME VALUE       store one setting\n"
                             "  set NAME             store a secret setting, its value read from standard input" },
    Command { "update", RunUpdate, "update now           fetch RemoteUpdateURL now, apply it and print LastUpdateResult" },
    Command { "playlist", RunPlaylist, "playlist export FILE  save the display list as a playlist file\n"
                                       "  playlist import FILE [--replace]\n"
                                       "                       append (or replace the list with) a playlist file" },
    Command { "config", RunConfig, "config write FILE    write the settings as a remote configuration file\n"
                                   "  config apply FILE    apply a remote configuration file; prints 0 applied,\n"
                                   "                       1 bad checksum (nothing applied), 2 same as last time;\n"
                                   "                       exits 2 without printing when the settings key refuses it" },
    Command { "password", RunPassword, "password encode      print the stored form of the password read from stdin\n"
                                       "  password set         store the password read from stdin as SetPassword" },
    Command { "forget-sites", RunForgetSites,
        "forget-sites         remove the cookies and site storage that pages kept for this user" },
};

// Returns the code it is given so callers can return it directly: help goes to stdout with exit 0,
// and a missing command goes to stderr with kExitUsage.
int Usage(std::ostream& stream, int code)
{
    stream << "usage: qorctl COMMAND [ARGUMENTS]\n\ncommands:\n";
    for (const Command& command : kCommands)
        stream << "  " << command.usage << '\n';
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    // The trace is for a debugger's eyes; on a terminal it would bury the command's own answer.
    platform::SendDebugOutputToSystemLog();

    std::vector<std::string> arguments = platform::ProgramArguments(argc, argv);
    // Help is answered before the registry is created, so asking for usage never opens the
    // settings store.
    if (arguments.empty())
        return Usage(std::cerr, kExitUsage);
    if (arguments[0] == "--help" || arguments[0] == "-h" || arguments[0] == "help")
        return Usage(std::cout, kExitOk);

    std::unique_ptr<platform::Registry> registry = platform::CreateSystemRegistry();
    CRegistryStore store(*registry, platform::SystemClock());
    CtlContext context { store, std::cin, std::cout, std::cerr };

    for (const Command& command : kCommands) {
        if (command.name == arguments[0])
            return command.run(context, CtlArguments(arguments).subspan(1));
    }
    // An unknown name prints the refusal line, then the full usage on stderr, and exits with
    // kExitUsage.
    context.Fail("unknown command '" + arguments[0] + "'");
    return Usage(std::cerr, kExitUsage);
}
