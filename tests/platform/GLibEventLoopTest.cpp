/*
 * Checks that the GLib event loop delivers repeating timers and posted messages only to registered
 * targets, including a message posted from another thread. In each test a second target's timer
 * calls Quit, which bounds how long Run blocks.
 */
#include "platform/linux/GLibEventLoop.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace qor::platform {
namespace {

struct Recorder final : MessageTarget {
    std::vector<uint32_t> timers;
    std::vector<uint32_t> messages;
    std::function<void(uint32_t)> onTimer;
    void OnTimer(uint32_t id) override
    {
        timers.push_back(id);
        if (onTimer)
            onTimer(id);
    }
    void OnMessage(uint32_t message, WPARAM, LPARAM) override { messages.push_back(message); }
};

TEST(GLibEventLoopTest, TimersTickUntilKilledAndMessagesFromThreadsArrive)
{
    GLibEventLoop loop;
    Recorder recorder;
    TargetId id = loop.Register(recorder);
    // The hook runs after OnTimer has recorded the id. On the third tick it kills timer 1, so
    // exactly three ticks are expected. It then posts from a joined worker thread, and that
    // message must arrive after the WM_CLOSE queued before Run.
    recorder.onTimer = [&](uint32_t timer) {
        if (timer == 1 && recorder.timers.size() == 3) {
            loop.KillTimer(id, 1);
            std::thread([&] { loop.PostMessage(id, WM_USER + 125, 0, 0); }).join();
        }
    };
    ASSERT_TRUE(loop.SetTimer(id, 1, 10));
    loop.PostMessage(id, WM_CLOSE, 0, 0);
    Recorder quitter;
    TargetId quitId = loop.Register(quitter);
    quitter.onTimer = [&](uint32_t) { loop.Quit(); };
    // At 200 ms, the quit timer leaves the 10 ms timer room for three ticks and lets the
    // cross-thread message be dispatched before Run returns.
    loop.SetTimer(quitId, 9, 200);
    loop.Run();

    EXPECT_EQ(recorder.timers, (std::vector<uint32_t> { 1, 1, 1 }));
    EXPECT_EQ(recorder.messages, (std::vector<uint32_t> { WM_CLOSE, WM_USER + 125 }));
}

TEST(GLibEventLoopTest, UnregisteredTargetsGetNothing)
{
    GLibEventLoop loop;
    Recorder gone, quitter;
    TargetId goneId = loop.Register(gone);
    loop.SetTimer(goneId, 1, 5);
    loop.PostMessage(goneId, WM_CLOSE, 0, 0);
    // Unregistering after a timer and a message were queued must drop both. A later SetTimer on
    // the stale id reports failure.
    loop.Unregister(goneId);
    EXPECT_FALSE(loop.SetTimer(goneId, 2, 5));

    TargetId quitId = loop.Register(quitter);
    quitter.onTimer = [&](uint32_t) { loop.Quit(); };
    loop.SetTimer(quitId, 9, 50);
    loop.Run();
    EXPECT_TRUE(gone.timers.empty());
    EXPECT_TRUE(gone.messages.empty());
}

} // namespace
} // namespace qor::platform
