#include "saver/display/PageScroller.h"

#include "platform/PageScript.h"
#include "common/trace/DebugLog.h"

#include <algorithm>
#include <cmath>

namespace qor {

namespace {

// Eleven numbers: the viewport's height and width, the four measures of the body and of the root
// element, and 1 when the body is the element that scrolls the page (a page in quirks mode);
// [2] when the document has no body.
constexpr const char* kMeasureScript =
    "var d=document,b=d.body,e=d.documentElement,r=Math.round;if(!b||!e)return [2];"
    "return [r(window.innerHeight),r(window.innerWidth),"
    "r(b.scrollHeight),r(b.scrollWidth),r(b.scrollLeft),r(b.scrollTop),"
    "r(e.scrollHeight),r(e.scrollWidth),r(e.scrollLeft),r(e.scrollTop),d.scrollingElement===b?1:0];";
constexpr size_t kMeasureCount = 11;

std::string Call(const char* function, int32_t a, int32_t b)
{
    return std::string("window.") + function + "(" + std::to_string(a) + "," + std::to_string(b) + ");";
}

int32_t Whole(double v)
{
    return std::isfinite(v) ? static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0)) : 0;
}

} // namespace

uint32_t AutoScrollTimerPeriod(int32_t scrollSpeed)
{
    // The Page Scrolling page keeps the speed within 1..100; a stored value outside would make the
    // period zero or negative.
    const int32_t s = std::clamp(scrollSpeed, 1, 100);
    const uint32_t asked = static_cast<uint32_t>((101 - s) * 50 - (s / 2 - 1));
    constexpr uint32_t kTicksPerSecond = 64;
    const uint32_t ticks = (asked * kTicksPerSecond + 999) / 1000;
    return (ticks * 1000 + kTicksPerSecond / 2) / kTicksPerSecond;
}

CPageScroller::CPageScroller(platform::PageScript& page, int32_t scrollStep, int32_t atBottom)
    : m_page(page)
    , m_nScrollStep(scrollStep)
    , m_atBottom(atBottom)
{
}

void CPageScroller::EnableAutoScroll(uint32_t stepPeriodMs, AutoScrollTimer timer)
{
    m_stepPeriodMs = stepPeriodMs;
    m_autoScrollTimer = std::move(timer);
    std::weak_ptr<CPageScroller*> self = m_self;
    m_sizeWatched = m_page.WatchDocumentSize([self] {
        if (auto alive = self.lock())
            (*alive)->OnDocumentSizeChanged();
    });
    UpdateAutoScrollTimer();
}

void CPageScroller::OnDocumentSizeChanged()
{
    // Before its first measures the document is measured when it completes.
    if (!m_info.bDataSet)
        return;
    if (m_measuring) {
        m_measureAgain = true;
        return;
    }
    GetScrollInfo();
}

void CPageScroller::OnAutoScrollTimer()
{
    if (!m_info.bDataSet || m_measuring)
        return;
    if (PageFits() || m_info.bScrollPaused)
        GetScrollInfo();
    else
        OnScrollCommand(ScrollCommand::kAutoStep, 0);
}

void CPageScroller::UpdateAutoScrollTimer()
{
    if (!m_autoScrollTimer)
        return;
    const uint32_t watch = std::max(m_stepPeriodMs, kWatchPeriodMs);
    uint32_t period = 0;
    if (m_info.bDataSet && m_info.bScrollPaused)
        period = watch;
    else if (m_info.bDataSet && PageFits())
        period = m_sizeWatched ? 0 : watch;
    else if (m_info.bDataSet)
        period = m_stepPeriodMs;
    if (period == m_timerPeriodMs)
        return;
    m_timerPeriodMs = period;
    m_autoScrollTimer(period);
}

void CPageScroller::ResetScrollInfo()
{
    m_info = ScrollInfo {};
    ++m_generation;
    m_measuring = false;
    m_measureAgain = false;
    UpdateAutoScrollTimer();
}

void CPageScroller::GetScrollInfo()
{
    RunAndMeasure({});
}

void CPageScroller::ScrollBy(int32_t dx, int32_t dy)
{
    m_page.EvaluateNumbers("(function(){" + Call("scrollBy", dx, dy) + "return [0];})()", [](auto) { });
}

void CPageScroller::ScrollTo(int32_t x, int32_t y)
{
    m_page.EvaluateNumbers("(function(){" + Call("scrollTo", x, y) + "return [0];})()", [](auto) { });
}

void CPageScroller::RunAndMeasure(const std::string& action)
{
    m_measuring = true;
    std::weak_ptr<CPageScroller*> self = m_self;
    const uint64_t generation = m_generation;
    m_page.EvaluateNumbers("(function(){" + action + kMeasureScript + "})()",
        [self, generation](platform::PageScript::Numbers numbers) {
            auto alive = self.lock();
            if (!alive || (*alive)->m_generation != generation)
                return;
            (*alive)->TakeMeasures(numbers ? &*numbers : nullptr);
        });
}

void CPageScroller::TakeMeasures(const std::vector<double>* numbers)
{
    m_measuring = false;
    if (!numbers || numbers->size() != kMeasureCount) {
        DebugLog(numbers ? "EXITING GetScrollInfo 2" : "EXITING Did not get document");
        m_info.bDataSet = 0;
        UpdateAutoScrollTimer();
        return;
    }
    const auto& n = *numbers;
    m_info.wndHeight = Whole(n[0]);
    m_info.wndWidth = Whole(n[1]);
    m_info.body = { Whole(n[2]), Whole(n[3]), Whole(n[4]), Whole(n[5]) };
    m_info.documentElement = { Whole(n[6]), Whole(n[7]), Whole(n[8]), Whole(n[9]) };
    // The body's measures when it reports the taller page, as old engines' quirks mode did, or when
    // the engine says the body scrolls the page: the root element then reads as never scrolled.
    const bool bodyScrolls = n[10] != 0;
    const ScrollMeasures& chosen = bodyScrolls || m_info.body.scrollHeight > m_info.documentElement.scrollHeight
        ? m_info.body
        : m_info.documentElement;
    m_info.scrollHeight = chosen.scrollHeight;
    m_info.scrollWidth = chosen.scrollWidth;
    m_info.scrollLeft = chosen.scrollLeft;
    m_info.scrollTop = chosen.scrollTop;
    m_info.bDataSet = 1;
    UpdateAutoScrollTimer();
    if (m_measureAgain) {
        m_measureAgain = false;
        GetScrollInfo();
    }
}

bool CPageScroller::OnScrollCommand(platform::WPARAM wParam, platform::LPARAM lParam)
{
    if (!m_info.bDataSet)
        return false;
    if (wParam == ScrollCommand::kPause) {
        m_info.bScrollPaused = !m_info.bScrollPaused;
        UpdateAutoScrollTimer();
        return false;
    }
    if (wParam == ScrollCommand::kWheel) {
        RunAndMeasure(Call("scrollBy", 0, static_cast<int32_t>(-lParam)));
        return false;
    }
    const bool manual = lParam == 1;
    std::string action;
    switch (wParam) {
    case ScrollCommand::kAutoStep: {
        if (PageFits())
            return manual;
        if (m_measuring)
            return manual; // wait for the measures of the last step
        if (m_info.bScrollPaused)
            break;
        if (m_info.nScrollDirection == 0)
            m_info.nScrollDirection = 1;
        // "At or past" rather than "exactly at": a page whose height changed under the scroll, or
        // that the engine cannot scroll to the last pixel, must still turn rather than stick.
        if (m_info.nScrollDirection == 1 && m_info.scrollTop + m_info.wndHeight >= m_info.scrollHeight) {
            if (m_atBottom == kReturnToTop) {
                action = Call("scrollTo", 0, 0);
                break;
            }
            m_info.nScrollDirection = -1;
        } else if (m_info.nScrollDirection == -1 && m_info.scrollTop <= 0) {
            m_info.nScrollDirection = 1;
        }
        action = Call("scrollBy", 0, m_info.nScrollDirection * m_nScrollStep);
        break;
    }
    case ScrollCommand::kPageUp:
        action = Call("scrollBy", 0, (-m_info.wndHeight) / 2);
        break;
    case ScrollCommand::kPageDown:
        action = Call("scrollBy", 0, m_info.wndHeight / 2);
        break;
    case ScrollCommand::kEnd:
        action = Call("scrollTo", 0, m_info.scrollHeight - m_info.wndHeight);
        break;
    case ScrollCommand::kHome:
        action = Call("scrollTo", 0, 0);
        break;
    case ScrollCommand::kLeft:
        action = Call("scrollBy", -m_nScrollStep, 0);
        break;
    case ScrollCommand::kUp:
        action = Call("scrollBy", 0, -m_nScrollStep);
        break;
    case ScrollCommand::kRight:
        action = Call("scrollBy", m_nScrollStep, 0);
        break;
    case ScrollCommand::kDown:
        action = Call("scrollBy", 0, m_nScrollStep);
        break;
    default:
        break;
    }
    RunAndMeasure(action);
    return manual;
}

} // namespace qor
