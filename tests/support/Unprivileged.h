#pragma once

#include <functional>

namespace qor::testing {

// Runs `body` in a child process that has dropped to the user "nobody" and returns its exit code,
// or -1 when the child could not be started or did not exit normally. The machine and CI run as
// root, which file permissions do not stop; refusals are tested from such a child.
int RunAsNobody(const std::function<int()>& body);

// Runs `body` in a forked child with the same rights and returns its exit code.
int RunInChild(const std::function<int()>& body);

} // namespace qor::testing
