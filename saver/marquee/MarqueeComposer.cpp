/*
 * Builds the marquee line from the settings and the given sources in a fixed order: date, time,
 * entry name, location, download status, elapsed time, personal message, remote message. Each part
 * that follows another is preceded by "- ", and each part ends with a space. Line breaks in the
 * messages become spaces, and a moving band gets ten trailing spaces as a gap before the line
 * wraps.
 */
#include "saver/marquee/MarqueeComposer.h"

#include "platform/Clock.h"
#include "platform/Locale.h"
#include "saver/marquee/MarqueeFormat.h"
#include "saver/settings/SettingsRecord.h"

#include <algorithm>
#include <cstring>

namespace qor {

namespace {

// Appends a message with each line end (CR LF, CR or LF) as one space: the band shows one line.
// memchr keeps a megabyte's message quick, as it is appended on every step.
void AppendOneLine(std::string& line, std::string_view text)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    auto next = [&end](const char* from, char c) {
        const void* found = std::memchr(from, c, static_cast<size_t>(end - from));
        return found ? static_cast<const char*>(found) : end;
    };
    // The next CR and the next LF are each found once and searched again only after the write
    // position has passed them, so no byte is scanned twice for the same character.
    const char* cr = next(p, '\r');
    const char* lf = next(p, '\n');
    while (true) {
        const char* stop = std::min(cr, lf);
        line.append(p, stop);
        if (stop == end)
            return;
        line += ' ';
        // A CR directly followed by LF is skipped as a pair and gives one space: "a\r\nb" becomes
        // "a b", while "a\n\rb" gives "a  b".
        p = stop + (stop == cr && stop + 1 == lf ? 2 : 1);
        if (cr < p)
            cr = next(p, '\r');
        if (lf < p)
            lf = next(p, '\n');
    }
}

} // namespace

CMarqueeComposer::CMarqueeComposer(const platform::Clock& clock, const platform::Locale& locale, int64_t timeStart)
    : m_clock(clock)
    , m_locale(locale)
    , m_timeStart(timeStart)
{
}

int CMarqueeComposer::ComposeMarqueeText(const CSettingsRecord& s, bool noMovement, const MarqueeSources& sources)
{
    // Guards against a nested call: the line is left as it is and 0 is returned.
    if (m_bComposing)
        return 0;
    m_bComposing = true;

    // The previous line keeps its buffer: swapping saves an allocation on every step.
    m_strMarqueePrev.swap(m_strMarquee);
    std::string& line = m_strMarquee;
    // After the swap, PrevText holds the previously composed line until the next call.
    line.clear();
    auto separate = [&line] {
        // The date part skips this check; it is always first.
        if (!line.empty())
            line += "- ";
    };

    // The clock is read once, so the time shown and the elapsed time agree.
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
    if (s.ShowDownloadStatus()) {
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
        AppendOneLine(line, s.m_strPersonalMessage);
        line += ' ';
    }
    if (s.m_bShowRemoteMessage && !s.m_strLastRemoteMessage.empty()) {
        separate();
        AppendOneLine(line, s.m_strLastRemoteMessage);
        // The remote message is followed by two spaces rather than one.
        line += "  ";
    }
    // Ten spaces part the end of a scrolling line from its next copy; a standing line gets none.
    if (!noMovement)
        line += "          ";

    m_bComposing = false;
    return 1;
}

} // namespace qor
