// Before windows.h, whose WM_USER is a macro.
#include "platform/SaverProtocol.h"

#include "platform/win32/gui/WinDisplayWindow.h"
#include "platform/win32/gui/WinWindowSystem.h"
#include "tests/win32/MessagePump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

namespace qor {
namespace {

using namespace std::chrono_literals;

struct Message {
    uint32_t message;
    platform::WPARAM wParam;
    bool operator==(const Message&) const = default;
};

struct Recorder final : platform::MessageTarget {
    std::vector<Message> messages;
    void OnTimer(uint32_t) override {}
    void OnMessage(uint32_t message, platform::WPARAM wParam, platform::LPARAM) override
    {
        messages.push_back({ message, wParam });
    }
    bool Heard(uint32_t message, platform::WPARAM wParam) const
    {
        for (const Message& one : messages) {
            if (one == Message { message, wParam })
                return true;
        }
        return false;
    }
};

bool PumpUntil(const std::function<bool()>& done) { return testing::PumpMessagesUntil(done, 20s); }

// The full-screen saver window, hearing what reaches it.
class SaverWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = windows.CreateSaverWindow(kSaverWindowTitle, target);
        ASSERT_TRUE(display);
        window = static_cast<platform::win32::WinDisplayWindow&>(*display).Handle();
    }

    Recorder target;
    platform::win32::WinWindowSystem windows;
    std::unique_ptr<platform::DisplayWindow> display;
    HWND window = nullptr;
};

TEST_F(SaverWindowTest, IsATopmostTitledWindowOverTheScreenThatHearsWhatIsPostedToIt)
{
    EXPECT_TRUE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(display->ClientRect().Width(), GetSystemMetrics(SM_CXVIRTUALSCREEN));
    EXPECT_EQ(display->ClientRect().Height(), GetSystemMetrics(SM_CYVIRTUALSCREEN));
    EXPECT_TRUE(windows.TopLevelWindowExists(kSaverWindowTitle));

    EXPECT_TRUE(windows.PostToTopLevelWindow(kSaverWindowTitle, WM_SCROLL_COMMAND, 0x24, 1));
    EXPECT_TRUE(PumpUntil([&] { return target.Heard(WM_SCROLL_COMMAND, 0x24); }));
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return target.Heard(WM_CLOSE, 0); })) << "a close from outside is the target's";
    EXPECT_TRUE(IsWindow(window)) << "the target, not the window, decides to close";

    display.reset();
    EXPECT_FALSE(windows.TopLevelWindowExists(kSaverWindowTitle));
}

TEST_F(SaverWindowTest, HearsTheKeysMeantForThePagesWindows)
{
    // A window of the page, as the browser control makes them, holding the focus.
    HWND page = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, window, nullptr,
        GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(page);
    PostMessageW(page, WM_KEYDOWN, VK_TAB, 1);
    PostMessageW(page, WM_SYSKEYDOWN, VK_F10, 1);
    EXPECT_TRUE(PumpUntil([&] { return target.Heard(WM_KEYDOWN, VK_TAB) && target.Heard(WM_SYSKEYDOWN, VK_F10); }));
}

TEST(WinDisplayWindowTest, APreviewCoversItsHostAndEndsWithIt)
{
    HWND host = CreateWindowExW(0, L"STATIC", L"Host", WS_POPUP | WS_VISIBLE, 10, 10, 200, 150, nullptr, nullptr,
        GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(host);
    Recorder target;
    platform::win32::WinWindowSystem windows;
    std::unique_ptr<platform::DisplayWindow> preview
        = windows.CreateChildWindow(uint64_t(reinterpret_cast<uintptr_t>(host)), target);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->ClientRect(), (platform::PixelRect { 0, 0, 200, 150 }));
    EXPECT_EQ(preview->ParentText(), "Host");
    EXPECT_GT(preview->PrimaryMonitorRect().Height(), preview->ClientRect().Height()) << "it must see it is small";

    DestroyWindow(host);
    EXPECT_TRUE(PumpUntil([&] { return target.Heard(WM_DESTROY, 0); }));
}

TEST(WinDisplayWindowTest, APreviewOfNoWindowIsNone)
{
    Recorder target;
    platform::win32::WinWindowSystem windows;
    for (uint64_t id : { uint64_t(0), uint64_t(0x12345678), uint64_t(1) << 40 })
        EXPECT_FALSE(windows.CreateChildWindow(id, target)) << id;
}

} // namespace
} // namespace qor
