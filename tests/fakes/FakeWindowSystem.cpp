/*
 * Implements the test window system. FakeWindowSystem creates FakeDisplayWindow objects, and each
 * one publishes itself as system.window while it lives. A window's CreateBrowser returns an
 * OwnedFakeBrowser that owns a FakeBrowser, publishes it as system.browser and forwards every call
 * to it. Tests read recorded navigations, scripts, posted messages and raised titles off these
 * objects. Destructors clear a published pointer only while it still points at their own object,
 * so a newer window or browser stays visible.
 */
#include "tests/fakes/FakeWindowSystem.h"

namespace qor::testing {

using namespace platform;

namespace {

// Owns the FakeBrowser the program drives, so that browser lives exactly as long as the unique_ptr
// the program holds, while tests reach it through system.browser.
class OwnedFakeBrowser final : public BrowserControl {
public:
    OwnedFakeBrowser(FakeWindowSystem& system)
        : m_system(system)
    {
        // Publishing at construction replaces any earlier browser, so system.browser always names
        // the most recent one.
        m_system.browser = &m_browser;
    }
    ~OwnedFakeBrowser() override
    {
        // Cleared only if still this browser, so destroying an older browser after a newer one was
        // created leaves the newer one published.
        if (m_system.browser == &m_browser)
            m_system.browser = nullptr;
        m_system.browserEvents = nullptr;
    }
    // Each override forwards to the inner browser, so switches such as refuse or busy set through
    // system.browser affect calls made through this wrapper.
    bool Navigate(const std::string& location) override { return m_browser.Navigate(location); }
    bool Busy() const override { return m_browser.Busy(); }
    void SetRect(const PixelRect& rect) override { m_browser.SetRect(rect); }
    void SetVisible(bool visible) override { m_browser.SetVisible(visible); }
    void EvaluateNumbers(const std::string& script, NumbersCallback done) override
    {
        m_browser.EvaluateNumbers(script, std::move(done));
    }

private:
    FakeWindowSystem& m_system;
    FakeBrowser m_browser;
};

} // namespace

bool FakeBrowser::Navigate(const std::string& location)
{
    // With refuse set, nothing is recorded in navigations and the caller sees a failed navigation.
    if (refuse)
        return false;
    navigations.push_back(location);
    return true;
}

void FakeBrowser::EvaluateNumbers(const std::string& script, NumbersCallback done)
{
    scripts.push_back(script);
    // The script is recorded first; a non-empty callback then runs synchronously with an empty
    // result, before EvaluateNumbers returns.
    if (done)
        done(std::nullopt); // no document to measure
}

FakeDisplayWindow::FakeDisplayWindow(FakeWindowSystem& system, MessageTarget& target, PixelRect client,
    std::string parentText)
    : m_system(system)
    , m_target(target)
    , m_client(client)
    , m_parentText(std::move(parentText))
{
    // Registers as the latest window; the destructor undoes this only if no later window has
    // replaced it.
    m_system.window = this;
}

FakeDisplayWindow::~FakeDisplayWindow()
{
    if (m_system.window == this)
        m_system.window = nullptr;
}

PixelRect FakeDisplayWindow::PrimaryMonitorRect() const { return m_system.primary; }

Point FakeDisplayWindow::CursorPos() const { return m_system.cursor; }

std::unique_ptr<BrowserControl> FakeDisplayWindow::CreateBrowser(BrowserEvents& events, SiteData siteData)
{
    // Recorded before the failure check, so a test can see the requested site data even when
    // creation fails.
    m_system.browserSiteData = siteData;
    // On failure neither browserEvents nor browser changes, so they keep whatever an earlier
    // browser left.
    if (m_system.browserFails)
        return nullptr;
    m_system.browserEvents = &events;
    return std::make_unique<OwnedFakeBrowser>(m_system);
}

void FakeDisplayWindow::Send(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    // Delivery is synchronous, so any state the target changes is visible as soon as Send returns.
    m_target.OnMessage(message, wParam, lParam);
}

std::unique_ptr<DisplayWindow> FakeWindowSystem::CreateSaverWindow(std::string_view title, MessageTarget& target)
{
    if (saverFails)
        return nullptr;
    // The title stays in titles after the window is destroyed, so later lookups keep finding it.
    titles.insert(std::string(title));
    // The saver window's client area is the whole primary monitor, with no parent text.
    return std::make_unique<FakeDisplayWindow>(*this, target, primary, std::string());
}

std::unique_ptr<DisplayWindow> FakeWindowSystem::CreateChildWindow(uint64_t parentId, MessageTarget& target)
{
    // Only ids the test listed in hostWindows can parent a child window; any other id yields null.
    if (!hostWindows.count(parentId))
        return nullptr;
    return std::make_unique<FakeDisplayWindow>(*this, target, hostRect, hostText);
}

// titles is ordered with std::less<>, so a string_view can be looked up without building a
// std::string.
bool FakeWindowSystem::TopLevelWindowExists(std::string_view title) { return titles.find(title) != titles.end(); }

bool FakeWindowSystem::PostToTopLevelWindow(std::string_view title, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (!TopLevelWindowExists(title))
        return false;
    // Messages for titles not in titles are dropped without being recorded.
    posted.push_back({ std::string(title), message, wParam, lParam });
    return true;
}

bool FakeWindowSystem::BringToFront(std::string_view title)
{
    // Every request is recorded, even for an unknown title, before reporting whether the title
    // exists.
    raised.push_back(std::string(title));
    return TopLevelWindowExists(title);
}

} // namespace qor::testing
