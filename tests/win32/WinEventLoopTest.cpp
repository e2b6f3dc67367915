#include "platform/win32/WinEventLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace qor {
namespace {

using platform::LPARAM;
using platform::WPARAM;

struct Recorder final : platform::MessageTarget {
    platform::EventLoop* loop = nullptr;
    std::vector<uint32_t> timers;
    std::vector<WPARAM> messages;
    size_t quitAfterMessages = SIZE_MAX;
    size_t quitAfterTimers = SIZE_MAX;
    void OnTimer(uint32_t timerId) override
    {
        timers.push_back(timerId);
        if (timers.size() >= quitAfterTimers)
            loop->Quit();
    }
    void OnMessage(uint32_t, WPARAM wParam, LPARAM) override
    {
        messages.push_back(wParam);
        if (messages.size() >= quitAfterMessages)
            loop->Quit();
    }
};

TEST(WinEventLoopTest, MessagesFromWorkerThreadsArriveInOrderOnTheLoopsThread)
{
    platform::win32::WinEventLoop loop;
    ASSERT_TRUE(loop.IsReady());
    Recorder target;
    target.loop = &loop;
    target.quitAfterMessages = 500;
    platform::TargetId id = loop.Register(target);
    std::thread worker([&] {
        for (WPARAM i = 0; i < 500; ++i)
            loop.PostMessage(id, platform::WM_USER + 1, i, 0);
    });
    loop.Run();
    worker.join();
    ASSERT_EQ(target.messages.size(), 500u);
    for (WPARAM i = 0; i < 500; ++i)
        ASSERT_EQ(target.messages[i], i);
}

TEST(WinEventLoopTest, TimersTickUntilKilledAndAnUnregisteredTargetHearsNothing)
{
    platform::win32::WinEventLoop loop;
    Recorder ticking;
    ticking.loop = &loop;
    ticking.quitAfterTimers = 3;
    Recorder gone;
    platform::TargetId tickingId = loop.Register(ticking);
    platform::TargetId goneId = loop.Register(gone);
    ASSERT_TRUE(loop.SetTimer(tickingId, 7, 10));
    ASSERT_TRUE(loop.SetTimer(goneId, 7, 10));
    loop.PostMessage(goneId, platform::WM_USER, 1, 0);
    loop.Unregister(goneId);
    loop.Run();
    EXPECT_EQ(ticking.timers, (std::vector<uint32_t> { 7, 7, 7 }));
    EXPECT_TRUE(gone.timers.empty());
    EXPECT_TRUE(gone.messages.empty());
    EXPECT_FALSE(loop.SetTimer(goneId, 1, 10)) << "no timer for a target that is gone";
    loop.KillTimer(tickingId, 7);
}

TEST(WinEventLoopTest, TheMonotonicClockMoves)
{
    platform::win32::WinEventLoop loop;
    int64_t start = loop.MonotonicMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_GE(loop.MonotonicMs() - start, 20);
}

} // namespace
} // namespace qor
