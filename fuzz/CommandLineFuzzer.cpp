// Command lines and security identifier texts: the input's lines are the arguments (or the
// text); a parsed identifier writes back to a text that parses to the same identifier.
#include "common/elevation/Sid.h"
#include "fuzz/FuzzCheck.h"
#include "saver/app/CommandLine.h"
#include "saver/app/XScreenSaverArguments.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> arguments;
    for (size_t start = 0; start <= text.size();) {
        size_t end = std::min(text.find('\n', start), text.size());
        arguments.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    qor::CommandLine line = qor::ParseCommandLine(arguments);
    (void)line.Argument(3);
    for (const std::string& argument : arguments) {
        (void)qor::LeadingNumber(argument);
        if (std::optional<qor::Sid> sid = qor::ParseSidText(argument)) {
            std::string written = qor::SidToText(*sid);
            std::optional<qor::Sid> again = qor::ParseSidText(written);
            QOR_FUZZ_CHECK(again && qor::SidToText(*again) == written);
        }
        (void)qor::IsUserSidText(argument);
    }
    (void)qor::ReadXScreenSaverStart(arguments, arguments.empty() ? std::string() : arguments.back());
    return 0;
}
