#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace qor::platform {

// How a child is started: the descriptors of this process it gets as its standard streams (-1:
// /dev/null), the variables set in its environment, and whether it leads a session of its own.
struct ChildOptions {
    int input = -1;
    int output = -1;
    int error = -1;
    std::vector<std::pair<std::string, std::string>> environment;
    bool newSession = false;
};

struct ChildStart {
    pid_t pid = -1; // -1 when the program does not run
    int error = 0;  // the system's error number then, that of the program's exec included
};

// Starts a program from an argument vector as a child of this process, never through a shell; a
// name without a folder is looked up on the search path. The child inherits no descriptor but
// its three streams and has no signal blocked. Returns once the program runs, or could not.
// The caller waits for the child.
ChildStart StartChild(const std::vector<std::string>& argv, const ChildOptions& options = {});

} // namespace qor::platform
