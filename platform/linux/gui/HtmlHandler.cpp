#include "platform/Shell.h"
#include "platform/linux/GObjectPtr.h"

#include <gio/gio.h>

namespace qor::platform {

namespace {

// Field codes of a desktop entry's command: those that take the address become "%u", the rest
// (icons, names, deprecated codes) are dropped.
bool RewriteFieldCodes(const std::string& in, std::string& out, bool& hasAddress)
{
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%' || i + 1 == in.size()) {
            out.push_back(in[i]);
            continue;
        }
        char code = in[++i];
        switch (code) {
        case '%': out.push_back('%'); break;
        case 'u': case 'U': case 'f': case 'F':
            out += "%u";
            hasAddress = true;
            break;
        default: break;
        }
    }
    return !out.empty();
}

} // namespace

std::vector<std::string> HtmlHandlerCommand()
{
    GObjectPtr<GAppInfo> app(g_app_info_get_default_for_type("text/html", FALSE));
    if (!app)
        return {};
    const char* commandLine = g_app_info_get_commandline(app.get());
    std::vector<std::string> argv;
    gchar** parsed = nullptr;
    // Splitting the entry's own command follows its quoting rules; nothing is run by a shell.
    if (commandLine && g_shell_parse_argv(commandLine, nullptr, &parsed, nullptr)) {
        bool hasAddress = false;
        for (gchar** arg = parsed; *arg; ++arg) {
            std::string rewritten;
            if (RewriteFieldCodes(*arg, rewritten, hasAddress))
                argv.push_back(rewritten);
        }
        if (!argv.empty() && !hasAddress)
            argv.push_back("%u");
        g_strfreev(parsed);
    }
    return argv;
}

} // namespace qor::platform
