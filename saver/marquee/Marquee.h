#pragma once

#include "saver/marquee/DownloadStatusPoller.h"
#include "saver/marquee/MarqueeBand.h"
#include "saver/marquee/MarqueeComposer.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qor::platform {
class Clock;
class DownloadManagerLink;
class Locale;
class TextPainter;
}

namespace qor {

struct CSettingsRecord;

// What a marquee step asks of the band on screen.
enum class BandUpdate {
    None,  // it shows what it should
    Shift, // its pixels move one to the left; only the column that enters at the right is painted
    Whole, // it is painted again whole
};

// The marquee of one display window: its line, its band and the download status, in the calls
// the window's creation, timer 4, page changes and paint handler make. A step that returns
// BandUpdate::Whole wants the band painted again (Paint), which stands for clearing and redrawing
// it; one that returns Shift has only moved the same line one pixel: what the band showed, moved,
// is what it must show, but for the column that comes in.
class CMarquee {
public:
    // `link` may be null: the status then reads "No Files".
    CMarquee(const platform::Clock& clock, const platform::Locale& locale, int64_t timeStart,
        platform::DownloadManagerLink* link);

    // At window creation: the font from the settings, scaled by the display area's height against
    // the primary screen's (both before the band is taken off), set on `painter`, and the band at
    // the bottom of `area`. Returns the band's height, which the caller takes off both rectangles.
    // `painter` measures every later line; it must outlive this marquee.
    int32_t SetupMarquee(const CSettingsRecord& settings, const PixelRect& area, const PixelRect& primary,
        platform::TextPainter& painter);

    // First part of timer 4 while the band shows; nothing unless ShowGetRight is set.
    bool PollDownloadStatus(const CSettingsRecord& settings);

    // Composes the line (when it can have changed) and moves it one pixel (force: compose now, and
    // paint the band whole even if unchanged).
    BandUpdate MarqueeTick(const CSettingsRecord& settings, std::string_view entryName, std::string_view entryLocation,
        bool force);

    // Paints the band: the background colour taken at creation, the font colour of the moment.
    void Paint(platform::TextPainter& painter, const CSettingsRecord& settings) const;

    const CMarqueeBand& Band() const { return m_band; }
    const std::string& Text() const { return m_composer.Text(); }
    const std::string& DownloadStatus() const { return m_poller.Status(); }

private:
    const platform::Clock& m_clock;
    CMarqueeComposer m_composer;
    CMarqueeBand m_band;
    CDownloadStatusPoller m_poller;
    uint32_t m_crMarqueeBack = 0;
    platform::TextPainter* m_painter = nullptr;
    // What the line was last composed from.
    int64_t m_composedAt = INT64_MIN;
    std::string m_composedName;
    std::string m_composedLocation;
    std::string m_composedStatus;
};

} // namespace qor
