#include "saver/marquee/Marquee.h"

#include "platform/TextPainter.h"
#include "saver/settings/SettingsRecord.h"

namespace qor {

CMarquee::CMarquee(const platform::Clock& clock, const platform::Locale& locale, int64_t timeStart,
    platform::DownloadManagerLink* link)
    : m_composer(clock, locale, timeStart)
    , m_poller(link)
{
}

int32_t CMarquee::SetupMarquee(const CSettingsRecord& settings, const PixelRect& area, const PixelRect& primary,
    platform::TextPainter& painter)
{
    m_crMarqueeBack = static_cast<uint32_t>(settings.m_nBackColor);
    m_painter = &painter;
    const platform::FontMetrics metrics = painter.SetFont(MarqueeFont(settings, area.Height(), primary.Height()));
    return m_band.SetupMarquee(area, metrics, settings.m_bUseMovement != 0);
}

bool CMarquee::PollDownloadStatus(const CSettingsRecord& settings)
{
    return settings.m_bShowGetRight && m_poller.OnMarqueeTick();
}

bool CMarquee::MarqueeTick(const CSettingsRecord& settings, std::string_view entryName,
    std::string_view entryLocation, bool force)
{
    if (!m_composer.ComposeMarqueeText(settings, m_band.NoMovement(), { entryName, entryLocation, m_poller.Status() }))
        return false;
    const bool textChanged = m_composer.Text() != m_band.Text();
    const bool widthChanged = textChanged && m_painter && m_band.SetText(m_composer.Text(), *m_painter);
    return m_band.Step(force, textChanged) || widthChanged;
}

void CMarquee::Paint(platform::TextPainter& painter, const CSettingsRecord& settings) const
{
    m_band.Paint(painter, static_cast<uint32_t>(settings.m_nFontColor), m_crMarqueeBack);
}

} // namespace qor
