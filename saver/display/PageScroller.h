#pragma once

#include "platform/WindowMessages.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qor::platform {
class PageScript;
}

namespace qor {

// The scroll measures of one element, in pixels.
struct ScrollMeasures {
    int32_t scrollHeight = -1;
    int32_t scrollWidth = -1;
    int32_t scrollLeft = -1;
    int32_t scrollTop = -1;

    bool operator==(const ScrollMeasures&) const = default;
};

// The current page's measures and the automatic scrolling state.
struct ScrollInfo {
    int32_t bDataSet = 0;         // the measures are valid; commands are ignored until they are
    int32_t nScrollDirection = 0; // 0 not started, +1 down, -1 up
    int32_t bScrollPaused = 0;
    int32_t scrollHeight = -1; // the chosen measures: the body's or the root element's
    int32_t scrollWidth = -1;
    int32_t scrollLeft = -1;
    int32_t scrollTop = -1;
    ScrollMeasures body;
    ScrollMeasures documentElement;
    int32_t wndHeight = -1;
    int32_t wndWidth = -1;
};

// Values of the AtBottom setting.
enum AtBottom : int32_t { kReturnToTop = 0, kReverseDirection = 1 };

// Scroll command codes (wParam of WM_USER+66): one automatic step, the keys by their virtual-key
// codes, pause (Scroll Lock, also sent for Delete) and the mouse wheel.
namespace ScrollCommand {
constexpr platform::WPARAM kAutoStep = 1;
constexpr platform::WPARAM kPageUp = 33;
constexpr platform::WPARAM kPageDown = 34;
constexpr platform::WPARAM kEnd = 35;
constexpr platform::WPARAM kHome = 36;
constexpr platform::WPARAM kLeft = 37;
constexpr platform::WPARAM kUp = 38;
constexpr platform::WPARAM kRight = 39;
constexpr platform::WPARAM kDown = 40;
constexpr platform::WPARAM kPause = 0x91;
constexpr platform::WPARAM kWheel = 0x20A;
}

// Period in milliseconds of the automatic scrolling timer (timer 8) for EditScrollSpeed: the period
// a Windows user gets for that setting. Windows fires a timer on its clock tick, 1/64 s, so the
// period asked for, (101 - S) * 50 - (S / 2 - 1), is rounded up to whole ticks: the fastest speed
// steps every 15.6 ms, never every millisecond.
uint32_t AutoScrollTimerPeriod(int32_t scrollSpeed);

// Starts (or restarts) the automatic scrolling timer with a period in milliseconds; 0 stops it.
using AutoScrollTimer = std::function<void(uint32_t periodMs)>;

// Scrolls the page on show through scripts run in it: automatic steps that turn or return to the
// top at the bottom, keys, the wheel and pause. Measuring is asynchronous: an automatic step waits
// until the last measurement has come back, so steps never run on stale measures, and a
// measurement of a page that has since been left is dropped.
//
// With automatic scrolling on, the scroller runs its timer only while there is work: at the step
// period while the page is taller than its view, not at all until a page has been measured, and
// while the page fits or is paused every kWatchPeriodMs (a page can grow), unless the browser
// tells of the page's size changes: a page that fits then costs nothing until it grows.
class CPageScroller {
public:
    CPageScroller(platform::PageScript& page, int32_t scrollStep, int32_t atBottom);
    CPageScroller(const CPageScroller&) = delete;
    CPageScroller& operator=(const CPageScroller&) = delete;

    // Clears the record for a new document: unpaused, not yet measured, direction not started.
    void ResetScrollInfo();
    // Measures the page on show; bDataSet tells, once the answer is in, whether that succeeded.
    void GetScrollInfo();
    void ScrollBy(int32_t dx, int32_t dy);
    void ScrollTo(int32_t x, int32_t y);

    // Automatic scrolling, one step every `stepPeriodMs` through `timer`.
    void EnableAutoScroll(uint32_t stepPeriodMs, AutoScrollTimer timer);
    // A tick of the automatic scrolling timer: a step, or a new measurement of a page that fits.
    void OnAutoScrollTimer();
    // The browser says the page's size may have changed: it is measured again.
    void OnDocumentSizeChanged();

    // The WM_USER+66 handler. Returns true when the command was a manual action (a key, lParam 1),
    // which holds off the automatic page change.
    bool OnScrollCommand(platform::WPARAM wParam, platform::LPARAM lParam);

    static constexpr uint32_t kWatchPeriodMs = 1000;

    const ScrollInfo& Info() const { return m_info; }
    bool Measuring() const { return m_measuring; }

private:
    // Runs `action` (script statements, possibly none) and then measures the page.
    void RunAndMeasure(const std::string& action);
    void TakeMeasures(const std::vector<double>* numbers);
    bool PageFits() const { return m_info.wndHeight >= m_info.scrollHeight; }
    // Gives the timer the period the page's state asks for, when it changed.
    void UpdateAutoScrollTimer();

    platform::PageScript& m_page;
    int32_t m_nScrollStep;
    int32_t m_atBottom;
    ScrollInfo m_info;
    uint64_t m_generation = 0; // counts documents, so a late answer for a left page is dropped
    bool m_measuring = false;
    bool m_measureAgain = false; // the size changed while a measurement was under way
    bool m_sizeWatched = false;  // the browser tells of size changes
    AutoScrollTimer m_autoScrollTimer;
    uint32_t m_stepPeriodMs = 0;
    uint32_t m_timerPeriodMs = 0; // what the timer runs at now; 0 stopped
    // Answers may come after this scroller is gone; they hold only this token weakly.
    std::shared_ptr<CPageScroller*> m_self = std::make_shared<CPageScroller*>(this);
};

} // namespace qor
