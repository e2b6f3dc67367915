#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace qor::testing {

struct ChildResult {
    int exitCode = -1; // -1: did not end within the limit
    std::string out;   // standard output and standard error together, carriage returns removed
};

// Runs a Windows program with an argument vector, feeds `input` to its standard input and
// collects what it writes.
ChildResult RunChild(const std::vector<std::string>& argv, const std::string& input = {},
    std::chrono::milliseconds timeout = std::chrono::seconds(120));

// A folder of the build as Windows names it ("Z:\...").
std::string BuildPath(const std::string& unixPath);

} // namespace qor::testing
