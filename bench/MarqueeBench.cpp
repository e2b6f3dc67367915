// The marquee's cost per step: composing the line (date and time included) and one whole tick of a
// band as wide as a 1920-pixel screen.
#include "platform/Clock.h"
#include "platform/Locale.h"
#include "platform/linux/PangoTextPainter.h"
#include "saver/marquee/Marquee.h"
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

// One timer tick as the display window runs it (compose, measure what changed, step, paint the
// band as wide as a 1920-pixel screen), with the installed line alone (argument 0), a one-line
// remote message (1) or a remote message of a megabyte (2). The figure must not depend on the
// message's length.
void BM_MarqueeTick1920(benchmark::State& state)
{
    auto locale = platform::CreateSystemLocale();
    CMarquee marquee(platform::SystemClock(), *locale, platform::SystemClock().Now(), nullptr);
    CSettingsRecord settings;
    settings.m_bShowRemoteMessage = state.range(0) != 0;
    settings.m_strLastRemoteMessage = "The office is closed on Friday afternoon for the summer party.";
    if (state.range(0) == 2) {
        std::string message;
        for (int i = 0; message.size() < 1'000'000; ++i)
            message += "Line " + std::to_string(i) + " of the news of the day, sent to every screen.\r\n";
        settings.m_strLastRemoteMessage = message;
    }
    platform::PangoTextPainter painter;
    marquee.SetupMarquee(settings, { 0, 0, 1920, 1080 }, { 0, 0, 1920, 1080 }, painter);
    const PixelRect band = marquee.Band().Rect();
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1920, band.Height()), cairo_surface_destroy);
    std::unique_ptr<cairo_t, void (*)(cairo_t*)> cr(cairo_create(surface.get()), cairo_destroy);
    cairo_translate(cr.get(), 0, -band.top);
    painter.SetTarget(cr.get());
    marquee.MarqueeTick(settings, "Company news", "", true); // the line's first layout
    for (auto _ : state) {
        if (marquee.MarqueeTick(settings, "Company news", "", false) == BandUpdate::None)
            state.SkipWithError("a moving band must be painted on every tick");
        marquee.Paint(painter, settings);
        cairo_surface_flush(surface.get());
    }
    state.counters["line_bytes"] = double(marquee.Text().size());
}
BENCHMARK(BM_MarqueeTick1920)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace
