/*
 * Runs the calling thread's messages until a condition holds or a time limit passes.
 */
#include "tests/win32/MessagePump.h"

#include <windows.h>

namespace qor::testing {

bool PumpMessagesUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // This sleeps up to 20 ms, or less if a message arrives, so the loop does not spin.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return done();
}

} // namespace qor::testing
