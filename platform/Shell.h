#pragma once

#include <string>
#include <vector>

namespace qor::platform {

// The command of the desktop's default program for HTML pages, as an argument vector in which the
// element "%u" stands for the address to open (it is appended when the program's command has no
// place for it). Empty when the desktop names no such program.
std::vector<std::string> HtmlHandlerCommand();

} // namespace qor::platform
