#include "saver/marquee/Marquee.h"

#include "platform/Clock.h"
#include "platform/TextPainter.h"
#include "saver/settings/SettingsRecord.h"

namespace qor {

CMarquee::CMarquee(const platform::Clock& clock, const platform::Locale& locale, int64_t timeStart,
    platform::DownloadManagerLink* link)
    : m_clock(clock)
    , m_composer(clock, locale, timeStart)
    , m_poller(link)
{
}

int32_t CMarquee::SetupMarquee(const CSettingsRecord& settings, const PixelRect& area, const PixelRect& primary,
    platform::TextPainter& painter)
{
    m_crMarqueeBack = static_cast<uint32_t>(settings.m_nBackColor);
    m_painter = &painter;
    const platform::FontMetrics metrics = painter.SetFont(MarqueeFont(settings, area.Height(), primary.Height()));
    return m_band.SetupMarquee(area, metrics, settings.BandStandsStill());
}

bool CMarquee::PollDownloadStatus(const CSettingsRecord& settings)
{
    return settings.ShowDownloadStatus() && m_poller.OnMarqueeTick();
}

BandUpdate CMarquee::MarqueeTick(const CSettingsRecord& settings, std::string_view entryName,
    std::string_view entryLocation, bool force)
{
    // The line can change only with the clock's second, the entry, the download status or the
    // settings: composing it on every step would make a message of a megabyte cost a megabyte's
    // work sixty times a second. A change of the settings alone shows within the second.
    const int64_t now = m_clock.Now();
    const bool due = force || now != m_composedAt || entryName != m_composedName || entryLocation != m_composedLocation
        || m_poller.Status() != m_composedStatus;
    bool textChanged = false;
    bool widthChanged = false;
    if (due) {
        if (!m_composer.ComposeMarqueeText(settings, m_band.NoMovement(), { entryName, entryLocation, m_poller.Status() }))
            return BandUpdate::None;
        m_composedAt = now;
        m_composedName.assign(entryName);
        m_composedLocation.assign(entryLocation);
        m_composedStatus = m_poller.Status();
        textChanged = m_composer.Text() != m_band.Text();
        widthChanged = textChanged && m_painter && m_band.SetText(m_composer.Text(), *m_painter);
    }
    if (!m_band.Step(force, textChanged) && !widthChanged)
        return BandUpdate::None;
    // The same line one pixel further on is the picture moved one pixel, wrap-around included: only
    // the column that enters needs drawing, which keeps a moving band's cost off the whole strip.
    const bool moved = !m_band.NoMovement() && !force && !textChanged;
    return moved ? BandUpdate::Shift : BandUpdate::Whole;
}

void CMarquee::Paint(platform::TextPainter& painter, const CSettingsRecord& settings) const
{
    m_band.Paint(painter, static_cast<uint32_t>(settings.m_nFontColor), m_crMarqueeBack);
}

} // namespace qor
