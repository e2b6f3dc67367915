#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qor::platform {
class Clock;
class Locale;
}

namespace qor {

struct CSettingsRecord;

// What the line shows besides the settings: the display-list entry on show and the download
// manager's last status.
struct MarqueeSources {
    std::string_view entryName;
    std::string_view entryLocation;
    std::string_view downloadStatus;
};

// Composes the marquee line from the settings of the moment: date, time, the entry's name and
// location, the download status, the elapsed time, the personal and the remote message, each
// after "- " when something comes before it. A line end in a message shows as a space.
class CMarqueeComposer {
public:
    CMarqueeComposer(const platform::Clock& clock, const platform::Locale& locale, int64_t timeStart);

    // Rebuilds the line; 0 when a composition is already under way (the line is left alone), else 1.
    // noMovement: the band stands still, so no trailing spaces pad the scrolling text.
    int ComposeMarqueeText(const CSettingsRecord& settings, bool noMovement, const MarqueeSources& sources);

    const std::string& Text() const { return m_strMarquee; }
    const std::string& PrevText() const { return m_strMarqueePrev; }

private:
    const platform::Clock& m_clock;
    const platform::Locale& m_locale;
    int64_t m_timeStart;
    std::string m_strMarquee;
    std::string m_strMarqueePrev;
    bool m_bComposing = false;
};

} // namespace qor
