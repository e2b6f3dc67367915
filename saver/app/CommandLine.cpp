/*
 * Turns the program's arguments into a start mode. Switches are tested on the whole joined text
 * when they must stand alone, and on the first argument when they take a value; numbers such as
 * window ids are read with LeadingNumber.
 */
#include "saver/app/CommandLine.h"

#include <cctype>

namespace qor {

bool IsSwitch(const std::string& text, char letter)
{
    auto matches = [letter](char c) { return std::tolower(static_cast<unsigned char>(c)) == letter; };
    if (text.size() == 1)
        return matches(text[0]);
    // For example, "s", "/S" and "-s" all match 's', while "/sx" and "--s" do not.
    return text.size() == 2 && (text[0] == '/' || text[0] == '-') && matches(text[1]);
}

uint64_t LeadingNumber(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    int base = 10;
    // For example, "  0x1A2b" skips the spaces, reads base 16 and returns 6699, and "12abc"
    // returns 12; "0x" alone returns 0.
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        int digit = std::isdigit(c) ? c - '0' : (base == 16 && std::isxdigit(c)) ? std::tolower(c) - 'a' + 10 : -1;
        if (digit < 0)
            break;
        value = value * uint64_t(base) + uint64_t(digit);
    }
    return value;
}

CommandLine ParseCommandLine(std::vector<std::string> arguments)
{
    CommandLine line;
    line.arguments = std::move(arguments);
    for (size_t i = 0; i < line.arguments.size(); ++i) {
        if (i > 0)
            line.wholeText += ' ';
        line.wholeText += line.arguments[i];
    }
    const std::string first = line.Argument(0);
    // The order decides ties. Four arguments mean an elevated start whatever they hold. { "/s",
    // "x" } joins to "/s x", which is no switch, and its first argument "/s" is not f, a or p, so
    // it becomes PlainConfig. { "/p", "1234" } reaches Preview by its first argument.
    if (line.arguments.size() == 4 || IsSwitch(line.wholeText, 'e'))
        line.mode = StartMode::ElevatedConfig;
    else if (line.arguments.empty() || IsSwitch(line.wholeText, 'c'))
        line.mode = StartMode::ConfigSheet;
    else if (IsSwitch(line.wholeText, 's'))
        line.mode = StartMode::Saver;
    else if (IsSwitch(first, 'f'))
        line.mode = StartMode::SaverRestart;
    else if (IsSwitch(first, 'a'))
        line.mode = StartMode::PasswordChange;
    else if (IsSwitch(first, 'p'))
        line.mode = StartMode::Preview;
    else
        line.mode = StartMode::PlainConfig;
    return line;
}

} // namespace qor
