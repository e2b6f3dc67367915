// The marquee's cost per step: composing the line (date and time included) and painting one tick
// of a band as wide as a 1920-pixel screen.
#include "platform/Clock.h"
#include "platform/Locale.h"
#include "platform/linux/PangoTextPainter.h"
#include "saver/marquee/MarqueeBand.h"
#include "saver/marquee/MarqueeComposer.h"
#include "saver/settings/SettingsRecord.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <memory>

namespace {

using namespace qor;

const MarqueeSources kSources { "Company news", "https://intranet.example/news", "GetRight: No Files" };

void BM_ComposeMarquee(benchmark::State& state)
{
    auto locale = platform::CreateSystemLocale();
    CMarqueeComposer composer(platform::SystemClock(), *locale, platform::SystemClock().Now());
    CSettingsRecord settings; // date, time and name, as installed
    settings.m_nDateLanguage = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        composer.ComposeMarqueeText(settings, false, kSources);
        benchmark::DoNotOptimize(composer.Text().data());
    }
}
BENCHMARK(BM_ComposeMarquee)->Arg(0)->Arg(1)->Arg(5)->Unit(benchmark::kMicrosecond);

void BM_ComposeMarqueeEveryPart(benchmark::State& state)
{
    auto locale = platform::CreateSystemLocale();
    CMarqueeComposer composer(platform::SystemClock(), *locale, platform::SystemClock().Now() - 4000);
    CSettingsRecord settings;
    settings.m_nDateFormat = 2;
    settings.m_bShowLocation = settings.m_bShowGetRight = settings.m_bShowElapsedTime = 1;
    settings.m_bShowPersonalMessage = settings.m_bShowRemoteMessage = 1;
    settings.m_strLastRemoteMessage = "The office is closed on Friday afternoon for the summer party.";
    for (auto _ : state) {
        composer.ComposeMarqueeText(settings, false, kSources);
        benchmark::DoNotOptimize(composer.Text().data());
    }
}
BENCHMARK(BM_ComposeMarqueeEveryPart)->Unit(benchmark::kMicrosecond);

// One timer tick as the display window runs it: compose, estimate the width, step, paint.
void BM_MarqueeTick1920(benchmark::State& state)
{
    auto locale = platform::CreateSystemLocale();
    CMarqueeComposer composer(platform::SystemClock(), *locale, platform::SystemClock().Now());
    CSettingsRecord settings;
    settings.m_bShowRemoteMessage = state.range(0) != 0;
    settings.m_strLastRemoteMessage = std::string(300, 'w'); // a line wider than the screen
    platform::PangoTextPainter painter;
    CMarqueeBand band;
    const auto metrics = painter.SetFont(MarqueeFont(settings, 1080, 1080));
    band.SetupMarquee({ 0, 0, 1920, 1080 }, metrics, false);
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1920, band.Rect().Height()), cairo_surface_destroy);
    std::unique_ptr<cairo_t, void (*)(cairo_t*)> cr(cairo_create(surface.get()), cairo_destroy);
    cairo_translate(cr.get(), 0, -band.Rect().top);
    painter.SetTarget(cr.get());
    for (auto _ : state) {
        composer.ComposeMarqueeText(settings, false, kSources);
        band.UpdateWidth(composer.Text());
        band.Step(false, composer.Text() != composer.PrevText());
        band.Paint(painter, composer.Text(), static_cast<uint32_t>(settings.m_nFontColor),
            static_cast<uint32_t>(settings.m_nBackColor));
        cairo_surface_flush(surface.get());
    }
}
BENCHMARK(BM_MarqueeTick1920)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
