#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qor {

// The start forms of the screen saver program.
enum class StartMode {
    ElevatedConfig, // e switch, user name, security identifier text, page name
    ConfigSheet,    // no arguments, or the c switch alone
    Saver,          // the s switch alone
    SaverRestart,   // f switch and the restarting thread's id
    PasswordChange, // a switch and a window handle
    Preview,        // p switch and the host window's id
    PlainConfig,    // anything else
};

struct CommandLine {
    std::vector<std::string> arguments; // after the program name
    std::string wholeText;              // the arguments as one text
    StartMode mode = StartMode::ConfigSheet;

    std::string Argument(size_t index) const { return index < arguments.size() ? arguments[index] : std::string(); }
};

// Reads the arguments that follow the program name. Switch letters are taken after "/", after "-"
// or bare, in any case.
CommandLine ParseCommandLine(std::vector<std::string> arguments);

// Whether `text` is switch `letter` in one of its three forms.
bool IsSwitch(const std::string& text, char letter);

// The leading decimal number of a text, 0 when there is none. A "0x" prefix reads hexadecimal,
// as X11 window ids are usually written.
uint64_t LeadingNumber(const std::string& text);

} // namespace qor
