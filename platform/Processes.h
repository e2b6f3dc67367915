#pragma once

#include <cstdint>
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
// a folder is looked up on the search path.
StartResult StartDetached(const std::vector<std::string>& argv);

// Full path of the running program.
std::string CurrentExecutablePath();

// The calling thread's id as the system numbers threads.
uint32_t CurrentThreadId();

} // namespace qor::platform
