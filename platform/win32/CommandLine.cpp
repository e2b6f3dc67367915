/*
 * Joins arguments into one Windows command line, quoting each argument only when it needs it.
 */
#include "platform/win32/CommandLine.h"

namespace qor::platform::win32 {

namespace {

void AppendQuoted(std::wstring& line, const std::wstring& argument)
{
    // Without blanks or quotes an argument goes in as it is; an empty one still gets a pair of
    // quotes, so it is not lost.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line.push_back(L'"');
    for (size_t i = 0;; ++i) {
        size_t backslashes = 0;
        while (i < argument.size() && argument[i] == L'\\') {
            ++backslashes;
            ++i;
        }
        if (i == argument.size()) {
            // Backslashes before the closing quote are doubled, or they would escape it.
            line.append(backslashes * 2, L'\\');
            break;
        }
        if (argument[i] == L'"') {
            // n backslashes before a quote become 2n+1 and the quote: a\"b turns into "a\\\"b".
            line.append(backslashes * 2 + 1, L'\\');
            line.push_back(L'"');
        } else {
            line.append(backslashes, L'\\');
            line.push_back(argument[i]);
        }
    }
    line.push_back(L'"');
}

} // namespace

std::wstring QuoteCommandLine(const std::vector<std::wstring>& arguments)
{
    std::wstring line;
    for (const std::wstring& argument : arguments) {
        if (!line.empty())
            line.push_back(L' ');
        AppendQuoted(line, argument);
    }
    return line;
}

} // namespace qor::platform::win32
