// Memory over a working day: the real program changes page on its own timer through a list of
// varied local pages (plain pages, a page whose scripts keep adding and removing elements and
// drawing on a canvas, a tall page that scrolls, the demo images), with RSCount high enough never
// to restart. The proportional set size of the program and its page processes is sampled every
// 100 page changes; the figure is the growth from page 100 to the last.
//
//   qor_bench_soak [page changes, 2000] [ChangeTime in seconds, 1]

#include "bench/SaverProcess.h"

#include <cstdlib>

using namespace qor::bench;

namespace {

constexpr const char* kScriptPage = R"(<canvas id="c" width="600" height="300"></canvas><div id="d"></div>
<script>
var n = 0, c = document.getElementById('c').getContext('2d'), d = document.getElementById('d');
setInterval(function () {
  c.fillStyle = 'hsl(' + (n * 7 % 360) + ',70%,50%)';
  c.fillRect((n * 13) % 600, (n * 29) % 300, 40, 40);
  var p = document.createElement('p');
  p.textContent = 'Line ' + n + ' ' + new Array(50).join('text ');
  d.appendChild(p);
  if (d.childNodes.length > 20) d.removeChild(d.firstChild);
  window['leakless' + (n % 10)] = new Array(10000).fill(n);
  n++;
}, 50);
</script>)";

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const long changes = argc > 1 ? std::atol(argv[1]) : 2000;
    const int changeTime = argc > 2 ? std::atoi(argv[2]) : 1;
    SaverBench bench("1280x800x24");
    if (!bench.Ready()) {
        std::fprintf(stderr, "no X display could be started\n");
        return 1;
    }

    std::vector<fs::path> entries;
    for (int i = 0; i < 6; ++i) {
        char color[8];
        std::snprintf(color, sizeof color, "#%02x%02x%02x", (i * 37) % 200, (i * 91) % 200, (i * 53) % 200);
        entries.push_back(bench.Page("page" + std::to_string(i) + ".html", color, "Page " + std::to_string(i),
            "<p style=\"font:20px serif\">" + std::string(2000 + i * 500, 'x') + "</p>"));
    }
    entries.push_back(bench.Page("script.html", "#204060", "Scripts", kScriptPage));
    for (const char* demo : { "tall.html", "clock.html", "welcome.html", "large.png", "medium.jpg", "small.gif" })
        entries.push_back(fs::path(QORVANE_DEMO_DIR) / demo);
    std::string list = "QORSSL3.00|";
    for (size_t i = 0; i < entries.size(); ++i)
        list += "<<" + std::to_string(i) + ">>|Entry " + std::to_string(i) + "|" + entries[i].string() + "|1|";

    bench.Set("ClipList", list);
    bench.Set("CurrentIndex", "<<0>>");
    bench.Set("Change", "1");
    bench.Set("ChangeTime", std::to_string(changeTime));
    bench.Set("RSCount", "1000000");

    const fs::path trace = bench.dir / "trace.log";
    const pid_t pid = bench.Start(trace);
    const std::string navigated = "OnNavigateComplete2Explorer1 Navigate Count";
    std::printf("page changes, PSS of the program and its page processes (MB)\n");
    long pss100 = 0;
    long last = 0;
    long reached = 0;
    for (long target = 100; target <= changes; target += 100) {
        const auto limit = std::chrono::milliseconds(100L * changeTime * 1000 * 3 + 60000);
        if (!WaitFor([&] { return CountLines(trace, navigated) >= target; }, limit, 1s)) {
            std::printf("only %ld page changes happened\n", CountLines(trace, navigated));
            break;
        }
        reached = target;
        last = FamilyPssKb(pid);
        if (target == 100)
            pss100 = last;
        std::printf("%5ld %8.1f\n", target, last / 1024.0);
    }
    const bool restarted = CountLines(trace, "RSCount = ") > 0;
    Stop(pid);
    if (reached >= 200)
        std::printf("growth from page 100 to page %ld: %.1f MB (target: under 5 MB)%s\n", reached,
            (last - pss100) / 1024.0, restarted ? " (the program restarted: figures are not comparable)" : "");
    return reached == changes ? 0 : 1;
}
