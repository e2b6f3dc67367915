#include "saver/marquee/MarqueeComposer.h"

#include "platform/Clock.h"
#include "platform/Locale.h"
#include "saver/marquee/MarqueeFormat.h"
#include "saver/settings/SettingsRecord.h"

namespace qor {

CMarqueeComposer::CMarqueeComposer(const platform::Clock& clock, const platform::Locale& locale, int64_t timeStart)
    : m_clock(clock)
    , m_locale(locale)
    , m_timeStart(timeStart)
{
}

int CMarqueeComposer::ComposeMarqueeText(const CSettingsRecord& s, bool noMovement, const MarqueeSources& sources)
{
    if (m_bComposing)
        return 0;
    m_bComposing = true;

    // The previous line keeps its buffer: swapping saves an allocation on every step.
    m_strMarqueePrev.swap(m_strMarquee);
    std::string& line = m_strMarquee;
    line.clear();
    auto separate = [&line] {
        if (!line.empty())
            line += "- ";
    };

    const int64_t now = m_clock.Now();
    if (s.m_bShowDate || s.m_bShowTime) {
        const std::tm local = m_locale.LocalTime(now);
        if (s.m_bShowDate) {
            line += FormatMarqueeDate(m_locale, s.m_nDateLanguage, s.m_nDateFormat, local);
            line += ' ';
        }
        if (s.m_bShowTime) {
            separate();
            line += FormatMarqueeTime(m_locale, s.m_nDateLanguage, s.m_nTimeFormat, local);
            line += ' ';
        }
    }
    if (s.m_bShowFileName) {
        separate();
        line += sources.entryName;
        line += ' ';
    }
    if (s.m_bShowLocation) {
        separate();
        line += sources.entryLocation;
        line += ' ';
    }
    if (s.m_bShowGetRight) {
        separate();
        line += sources.downloadStatus;
        line += ' ';
    }
    if (s.m_bShowElapsedTime) {
        separate();
        line += FormatElapsedTime(m_timeStart, now);
        line += ' ';
    }
    if (s.m_bShowPersonalMessage && !s.m_strPersonalMessage.empty()) {
        separate();
        line += s.m_strPersonalMessage;
        line += ' ';
    }
    if (s.m_bShowRemoteMessage && !s.m_strLastRemoteMessage.empty()) {
        separate();
        line += s.m_strLastRemoteMessage;
        line += "  ";
    }
    if (!noMovement)
        line += "          ";

    m_bComposing = false;
    return 1;
}

} // namespace qor
