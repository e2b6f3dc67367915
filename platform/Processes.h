#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qor::platform {

struct StartResult {
    bool started = false;
    int error = 0;     // the system's error number when not started
    int64_t processId = 0;
};

// Starts a program from an argument vector, never through a shell, detached from this process
// (its own session, standard streams on /dev/null), so that it outlives the caller. A name without
// a folder is looked up on the search path. The program inherits no descriptor of this process;
// only a copy of this very program keeps the standard error, where it traces as this one does.
StartResult StartDetached(const std::vector<std::string>& argv);

// What starts a program detached, as StartDetached does; the portable code is handed one.
using ProcessStarter = std::function<StartResult(const std::vector<std::string>&)>;

struct RunResult {
    bool started = false;
    int error = 0;     // the system's error number when not started
    int exitCode = -1; // the program's exit status; -1 when a signal ended it
};

// Runs a program from an argument vector as a child of this process and waits for its end: for
// programs that must see a living parent, such as the system's elevation service. The standard
// streams are on /dev/null and no other descriptor is inherited.
RunResult RunAndWait(const std::vector<std::string>& argv);

// The program's arguments after its name, in UTF-8 (Windows hands main() its code page's text).
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Full path of the running program.
std::string CurrentExecutablePath();

// The calling thread's id as the system numbers threads.
uint32_t CurrentThreadId();

} // namespace qor::platform
