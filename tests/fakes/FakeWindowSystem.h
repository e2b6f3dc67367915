#pragma once

#include "platform/DisplayWindow.h"
#include "tests/fakes/MarqueeTestDoubles.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qor::testing {

// A browser that records what it was asked and reports events only when the test says so.
class FakeBrowser final : public platform::BrowserControl {
public:
    bool Navigate(const std::string& location) override;
    bool Busy() const override { return busy; }
    void SetRect(const platform::PixelRect& newRect) override { rect = newRect; }
    void SetVisible(bool isVisible) override { visible = isVisible; }
    void EvaluateNumbers(const std::string& script, NumbersCallback done) override;

    std::vector<std::string> navigations;
    std::vector<std::string> scripts;
    bool busy = false;
    bool refuse = false; // Navigate fails, as a control that raised an error
    bool visible = true;
    platform::PixelRect rect;
};

struct PostedWindowMessage {
    std::string title;
    uint32_t message;
    platform::WPARAM wParam;
    platform::LPARAM lParam;
};

class FakeWindowSystem;

class FakeDisplayWindow final : public platform::DisplayWindow {
public:
    FakeDisplayWindow(FakeWindowSystem& system, platform::MessageTarget& target, platform::PixelRect client,
        std::string parentText);
    ~FakeDisplayWindow() override;

    platform::PixelRect ClientRect() const override { return m_client; }
    platform::PixelRect PrimaryMonitorRect() const override;
    platform::PixelRect ScreenRect() const override { return m_client; }
    std::string ParentText() const override { return m_parentText; }
    platform::Point CursorPos() const override;
    void SetBackColor(uint32_t colorRef) override { backColor = colorRef; }
    void SetCursorHidden(bool hidden) override { cursorHidden = hidden; }
    void Beep() override { ++beeps; }
    void CreateInputWindow(const platform::PixelRect& area) override { inputArea = area; }
    std::unique_ptr<platform::BrowserControl> CreateBrowser(platform::BrowserEvents& events, platform::SiteData siteData) override;
    platform::TextPainter& BandPainter() override { return bandPainter; }
    void ShowBand(const platform::PixelRect& rect, std::function<void(platform::TextPainter&)> paint) override
    {
        bandRect = rect;
        m_bandPaint = std::move(paint);
    }
    void InvalidateBand() override { ++bandInvalidations; }
    void ScrollBand(int32_t dx) override { bandScrolls.push_back(dx); }
    // Paints the band whole, as the window's next frame does.
    void PaintBand()
    {
        bandPainter.calls.clear();
        if (m_bandPaint)
            m_bandPaint(bandPainter);
    }

    // Delivers an input message as the platform does: synchronously.
    void Send(uint32_t message, platform::WPARAM wParam = 0, platform::LPARAM lParam = 0);

    std::optional<uint32_t> backColor;
    bool cursorHidden = false;
    int beeps = 0;
    std::optional<platform::PixelRect> inputArea;
    RecordingPainter bandPainter;
    std::optional<platform::PixelRect> bandRect; // once the band is shown
    int bandInvalidations = 0;
    std::vector<int32_t> bandScrolls; // ScrollBand calls, by their dx

private:
    FakeWindowSystem& m_system;
    platform::MessageTarget& m_target;
    platform::PixelRect m_client;
    std::string m_parentText;
    std::function<void(platform::TextPainter&)> m_bandPaint;
};

// Windows on a virtual screen: one primary monitor, top-level titles the test declares, and
// every window the program creates.
class FakeWindowSystem final : public platform::WindowSystem {
public:
    std::unique_ptr<platform::DisplayWindow> CreateSaverWindow(std::string_view title,
        platform::MessageTarget& target) override;
    std::unique_ptr<platform::DisplayWindow> CreateChildWindow(uint64_t parentId,
        platform::MessageTarget& target) override;
    bool TopLevelWindowExists(std::string_view title) override;
    bool PostToTopLevelWindow(std::string_view title, uint32_t message, platform::WPARAM wParam,
        platform::LPARAM lParam) override;
    bool BringToFront(std::string_view title) override;

    platform::PixelRect primary { 0, 0, 1024, 768 };
    std::set<std::string, std::less<>> titles;   // top-level windows that exist
    std::set<uint64_t> hostWindows;              // ids a child window can be created in
    platform::PixelRect hostRect { 0, 0, 152, 112 };
    std::string hostText;
    bool browserFails = false;
    bool saverFails = false; // no display to open a full-screen window on
    platform::Point cursor;

    std::vector<PostedWindowMessage> posted;
    std::vector<std::string> raised;
    FakeDisplayWindow* window = nullptr; // the latest window, while it lives
    FakeBrowser* browser = nullptr;      // the latest browser, while it lives
    platform::BrowserEvents* browserEvents = nullptr;
    std::optional<platform::SiteData> browserSiteData; // as the last browser was asked for
};

} // namespace qor::testing
