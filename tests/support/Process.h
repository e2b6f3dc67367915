#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace qor::testing {

struct ProcessResult {
    int exitCode = -1; // -1: did not exit normally (killed, or timed out)
    std::string out;
    std::string err;
};

struct ProcessOptions {
    std::map<std::string, std::string> setEnv; // added to (or replacing in) this process's environment
    std::string input;                          // written to the child's standard input
    std::chrono::milliseconds timeout { 30000 };
};

// Runs a program with an argument vector (no shell) and collects its output.
ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});

} // namespace qor::testing
