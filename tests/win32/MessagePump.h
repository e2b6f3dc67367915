#pragma once

#include <chrono>
#include <functional>

namespace qor::testing {

// Runs the calling thread's window messages until `done` holds or `limit` has passed; whether it
// holds in the end.
bool PumpMessagesUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(60));

} // namespace qor::testing
