// CPU use of the moving marquee in a real window over a static page: a 1920 x 1080 window with a
// WebKitGTK view showing the splash page above the band, the band painted through Pango on every
// tick of the marquee timer, on an Xvfb of its own. Counts this process and its children: the
// X server that composites the window and the browser's processes.
// Usage: qor_bench_marquee_window [speed 1-10] [seconds]
#include "platform/Clock.h"
#include "platform/Locale.h"
#include "platform/ProgramFiles.h"
#include "platform/linux/PangoBandArea.h"
#include "platform/linux/gui/WebKitBrowser.h"
#include "saver/marquee/Marquee.h"
#include "saver/settings/SettingsRecord.h"
#include "tests/support/PrivateXvfb.h"

#include <gtk/gtk.h>

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace qor;

class NoEvents final : public platform::BrowserEvents {
public:
    void OnBeforeNavigate2(const std::string&) override { }
    void OnNavigateComplete2(const std::string&) override { }
    void OnDocumentComplete(const std::string&) override { loaded = true; }
    void OnNavigateError(const std::string&, int) override { loaded = true; }
    void OnRendererGone() override { }
    bool loaded = false;
};

// CPU seconds of this process and of its children that are still running (the browser's
// processes), from /proc.
double CpuSeconds()
{
    const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
    double total = 0;
    const std::string self = std::to_string(::getpid());
    DIR* proc = ::opendir("/proc");
    while (dirent* entry = proc ? ::readdir(proc) : nullptr) {
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        const size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(line.substr(close + 2));
        std::string state, ppid, skip;
        fields >> state >> ppid;
        if (entry->d_name != self && ppid != self)
            continue;
        for (int i = 0; i < 9; ++i)
            fields >> skip;
        double utime = 0, stime = 0;
        fields >> utime >> stime;
        total += (utime + stime) / tick;
    }
    if (proc)
        ::closedir(proc);
    return total;
}

void RunFor(double seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until)
        g_main_context_iteration(nullptr, TRUE);
}

struct Bench {
    CSettingsRecord settings;
    std::unique_ptr<platform::Locale> locale = platform::CreateSystemLocale();
    CMarquee marquee { platform::SystemClock(), *locale, platform::SystemClock().Now(), nullptr };
    platform::PangoBandArea band;
    long ticks = 0;
};

gboolean OnTick(gpointer data)
{
    auto* bench = static_cast<Bench*>(data);
    ++bench->ticks;
    if (bench->marquee.MarqueeTick(bench->settings, "Splash", "", false))
        bench->band.Invalidate();
    return G_SOURCE_CONTINUE;
}

} // namespace

int main(int argc, char** argv)
{
    const int speed = argc > 1 ? std::atoi(argv[1]) : 5;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 30;
    constexpr int kWidth = 1920;
    constexpr int kHeight = 1080;
    testing::PrivateXvfb xvfb(std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24");
    if (!xvfb.running() || !gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    Bench bench;
    bench.settings.m_nTickerSpeed = speed;
    const int32_t bandHeight = bench.marquee.SetupMarquee(bench.settings, { 0, 0, kWidth, kHeight },
        { 0, 0, kWidth, kHeight }, bench.band.Painter());
    bench.band.SetOrigin(0, bench.marquee.Band().Rect().top);
    bench.band.SetPaint([&bench](platform::TextPainter& painter) { bench.marquee.Paint(painter, bench.settings); });

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_window_move(GTK_WINDOW(window), 0, 0);
    gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* fixed = gtk_fixed_new();
    gtk_widget_set_size_request(fixed, kWidth, kHeight - bandHeight);
    gtk_widget_set_size_request(bench.band.Widget(), kWidth, bandHeight);
    gtk_box_pack_start(GTK_BOX(box), fixed, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(box), bench.band.Widget(), FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window), box);

    NoEvents events;
    auto browser = platform::WebKitBrowser::Create(GTK_FIXED(fixed), events);
    browser->SetRect({ 0, 0, kWidth, kHeight - bandHeight });
    gtk_widget_show_all(window);
    browser->Navigate(platform::ProgramFilePath("splash.html"));
    const auto loadLimit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!events.loaded && std::chrono::steady_clock::now() < loadLimit)
        g_main_context_iteration(nullptr, TRUE);
    RunFor(3); // let the page settle

    const double idleStart = CpuSeconds();
    RunFor(seconds / 3);
    const double idle = (CpuSeconds() - idleStart) / (seconds / 3);

    const uint32_t period = MarqueeTimerPeriod(speed);
    g_timeout_add(period, OnTick, &bench);
    const double start = CpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    RunFor(seconds);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double used = (CpuSeconds() - start) / wall;
    std::printf("speed %d (period %u ms): %ld ticks in %.1f s; CPU %.2f%% of one core with the marquee, "
                "%.2f%% for the page alone\n",
        speed, period, bench.ticks, wall, used * 100, idle * 100);
    browser.reset();
    gtk_container_remove(GTK_CONTAINER(box), bench.band.Widget()); // the band owns its widget
    gtk_widget_destroy(window);
    return 0;
}
