// The screen saver as users run it, measured from outside: a private Xvfb, the real Qorvane
// program and its page processes. Prints the time from start to the first page painted, the memory
// (proportional set size) of the program and its page processes after 10 and after 200 page
// changes, the CPU they use while one static page is shown (at the installed settings, and without
// the band and the automatic scroll, alone and together), the speed and CPU of the automatic scroll
// on a tall page, and the CPU with the marquee moving. The engine alone, a bare WebKitGTK view
// showing the same pages, is measured beside the program.
//
//   qor_bench_saver_run [first-paint] [memory] [idle] [tall] [marquee]   (all when none is named)

#include "bench/SaverProcess.h"
#include "platform/WindowMessages.h"

#include <X11/Xutil.h>

#include <algorithm>

using namespace qor::bench;

namespace {

unsigned long PixelAt(Display* display, int x, int y)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return pixel & 0xFFFFFF;
}

// A page about 200,000 pixels tall, drawn once: rows of 256 pixels, each a gradient whose blue
// counts the pixels down the row and whose red and green number the row, so the colour at a point
// of the screen tells how far the page is scrolled. Nothing in it runs while it scrolls.
constexpr const char* kTallPage = R"page(<div id="rows"></div>
<script>
var rows = '';
for (var i = 0; i < 782; i++) {
  var c = (i >> 8) + ',' + (i & 255);
  rows += '<div style="height:256px;background:linear-gradient(rgb(' + c + ',0),rgb(' + c + ',255))"></div>';
}
document.getElementById('rows').innerHTML = rows;
</script>)page";

// The tall page scrolling itself one pixel per 1/64 s, the step and tick the automatic scrolling
// uses as installed: what the engine costs to show that motion, with none of the program's work.
constexpr const char* kSelfScroll = R"page(<script>
setInterval(function () { window.scrollBy(0, 1); }, 1000 / 64);
</script>)page";

// The page position under a point of the screen, from the colour of the rows above.
long RowPosition(unsigned long pixel)
{
    return long((pixel >> 16) & 0xFF) * 65536 + long((pixel >> 8) & 0xFF) * 256 + long(pixel & 0xFF);
}

void Report(const char* what, const CpuShare& cpu, const char* target)
{
    std::printf("CPU %s: %.2f%% of one core (X server %.2f%%)%s\n", what, cpu.program, cpu.server, target);
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::vector<std::string> named(argv + 1, argv + argc);
    auto wanted = [&named](const char* part) {
        return named.empty() || std::find(named.begin(), named.end(), part) != named.end();
    };
    SaverBench bench("1280x800x24");
    if (!bench.Ready()) {
        std::fprintf(stderr, "no X display could be started\n");
        return 1;
    }
    Display* display = bench.display;

    // 200 pages of different colours, and the first-paint page in a colour of its own.
    std::string list = "QORSSL3.00|";
    for (int i = 0; i < 200; ++i) {
        char color[8];
        std::snprintf(color, sizeof color, "#%02x%02x%02x", (i * 37) % 200, (i * 91) % 200, (i * 53) % 200);
        const fs::path file = bench.Page("page" + std::to_string(i) + ".html", color, "Page " + std::to_string(i));
        list += "<<" + std::to_string(i) + ">>|Page " + std::to_string(i) + "|" + file.string() + "|1|";
    }
    const std::string first
        = "QORSSL3.00|<<0>>|First|" + bench.Page("first.html", "#3366cc", "First").string() + "|1|";
    bench.Set("ShowTicker", "0");
    bench.Set("Change", "0");
    bench.Set("EnableAutoScroll", "0");
    bench.Set("CurrentIndex", "<<0>>");

    // 1. Start to first page painted.
    bench.Set("ClipList", first);
    std::vector<double> firstPaint;
    for (int run = 0; run < 5 && wanted("first-paint"); ++run) {
        const auto start = SteadyClock::now();
        const pid_t shown = Spawn({ bench.saver, "/s" });
        if (WaitFor([&] { return PixelAt(display, 640, 400) == 0x3366cc; }, 20s, 2ms))
            firstPaint.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count());
        Stop(shown);
        std::this_thread::sleep_for(500ms);
    }
    if (wanted("first-paint")) {
        std::printf("start to first page painted (ms):");
        for (double ms : firstPaint)
            std::printf(" %.0f", ms);
        std::printf("%s\n", firstPaint.size() == 5 ? "" : " (some runs never painted)");
    }

    // CPU while one static page is shown: the program with its page processes, and the X
    // server that composites what they draw.
    auto measure = [&](const char* what, const char* target, const fs::path& bare = {}) {
        const pid_t shown = bare.empty() ? bench.Start() : bench.StartBareView(bare);
        std::this_thread::sleep_for(5s);
        Report(what, MeasureCpu(shown, bench.ServerPid(), 30s), target);
        Stop(shown);
        std::this_thread::sleep_for(500ms);
    };

    // 2. Memory after 10 and 200 page changes, each asked for with the next-entry message and
    // waited for in the trace.
    if (wanted("memory")) {
        const pid_t bare = bench.StartBareView(bench.dir / "first.html");
        const bool painted = WaitFor([&] { return PixelAt(display, 640, 400) == 0x3366cc; }, 20s);
        std::this_thread::sleep_for(2s);
        std::printf("memory of the engine alone, a bare WebKitGTK view on a static page (PSS, MB): %.1f%s\n",
            FamilyPssKb(bare) / 1024.0, painted ? "" : " (the page never painted)");
        Stop(bare);
        std::this_thread::sleep_for(500ms);

        bench.Set("ClipList", list);
        bench.Set("CurrentIndex", "<<0>>");
        const fs::path trace = bench.dir / "changes.log";
        const pid_t pid = bench.Start(trace);
        const std::string navigated = "OnNavigateComplete2Explorer1 Navigate Count";
        WaitFor([&] { return CountLines(trace, navigated) >= 1; }, 30s);
        std::this_thread::sleep_for(2s);
        qor::platform::X11TopLevels windows(display);
        const Window saverWindow = windows.Find("Qorvane SS");
        const long pssStart = FamilyPssKb(pid);
        long pss10 = 0;
        int changed = 0;
        for (int change = 1; change <= 200; ++change) {
            const long before = CountLines(trace, navigated);
            windows.Post(saverWindow, qor::platform::WM_TIMER, 99, 0);
            if (!WaitFor([&] { return CountLines(trace, navigated) > before; }, 20s))
                break;
            changed = change;
            if (change == 10) {
                std::this_thread::sleep_for(2s);
                pss10 = FamilyPssKb(pid);
            }
        }
        std::this_thread::sleep_for(3s);
        const long pss200 = FamilyPssKb(pid);
        std::printf("memory (PSS of the program and its page processes, MB): at start %.1f, after 10 changes %.1f, "
                    "after %d changes %.1f%s\n",
            pssStart / 1024.0, pss10 / 1024.0, changed, pss200 / 1024.0,
            changed == 200 ? "" : " (page changes stopped happening)");
        Stop(pid);
        std::this_thread::sleep_for(500ms);
    }

    // 3. A static page: with neither band nor automatic scrolling (what the engine costs), with
    // automatic scrolling alone, and at the installed settings (the band moving at speed 5 too).
    if (wanted("idle")) {
        bench.Set("ClipList", first);
        measure("while the same static page is shown for 30 s in a bare WebKitGTK view (the engine alone)", "",
            bench.dir / "first.html");
        measure("while a static page is shown for 30 s, no band, automatic scrolling off", "");
        bench.Set("EnableAutoScroll", "1"); // at the installed speed and step
        measure("while a static page is shown for 30 s, no band, automatic scrolling on as installed", "");
        bench.Set("ShowTicker", "1");
        bench.Set("TickerSpeed", "5");
        measure("while a static page is shown for 30 s at the installed settings (band moving, scrolling on)",
            " (target: 0.5%)");
        bench.Set("ShowTicker", "0");
    }

    // 4. A tall page scrolled at the installed settings, beside the same page scrolling itself at
    // the same step and tick with automatic scrolling off: the speed read from its colours.
    if (wanted("tall")) {
        auto scroll = [&](const char* what, const fs::path& page, const char* target, bool bare = false) {
            bench.Set("ClipList", "QORSSL3.00|<<0>>|Tall|" + page.string() + "|1|");
            const pid_t pid = bare ? bench.StartBareView(page) : bench.Start();
            std::this_thread::sleep_for(5s);
            const long from = RowPosition(PixelAt(display, 640, 400));
            const auto start = SteadyClock::now();
            const CpuShare cpu = MeasureCpu(pid, bench.ServerPid(), 30s);
            const long to = RowPosition(PixelAt(display, 640, 400));
            const double wall = std::chrono::duration<double>(SteadyClock::now() - start).count();
            std::printf("%s: %.1f px/s\n", what, double(to - from) / wall);
            Report("while it scrolls", cpu, target);
            Stop(pid);
            std::this_thread::sleep_for(500ms);
        };
        bench.Set("EnableAutoScroll", "1");
        scroll("tall page at the installed scroll settings", bench.Page("tall.html", "#ffffff", "Tall", kTallPage), " (target: 15%)");
        bench.Set("EnableAutoScroll", "0");
        const fs::path self = bench.Page("tall-self.html", "#ffffff", "Tall", std::string(kTallPage) + kSelfScroll);
        scroll("the same page scrolling itself by one pixel every 1/64 s, automatic scrolling off", self, "");
        scroll("the same page scrolling itself in a bare WebKitGTK view (the engine alone)", self, "", true);
    }

    // 5. The marquee moving over the static page.
    if (wanted("marquee")) {
        bench.Set("ClipList", first);
        bench.Set("EnableAutoScroll", "0");
        bench.Set("ShowTicker", "1");
        bench.Set("TickerSpeed", "5");
        measure("while a static page is shown for 30 s with the marquee moving at the default speed 5 (55 ms)", "");
        bench.Set("TickerSpeed", "10");
        measure("while a static page is shown for 30 s with the marquee moving at speed 10 (5 ms)", "");
    }
    return 0;
}
