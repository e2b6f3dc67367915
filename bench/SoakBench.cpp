// Memory over a working day: the real program changes page on its own timer through a list of
// varied local pages (plain pages, a page whose scripts keep adding and removing elements and
// drawing on a canvas, a tall page that scrolls, the demo images), with RSCount high enough never
// to restart. The proportional set size of the program and its page processes is read after every
// page change and averaged over each 100 changes: a single reading depends on which of the list's
// pages is on show, a hundred changes hold every page several times. From page 100 on, past the
// start's own growth, the figures are the growth from the mean of changes 101 to 200 to the mean of
// the last hundred, and the least-squares slope of the hundreds' means.
//
//   qor_bench_soak [page changes, 2000] [ChangeTime in seconds, 1]

#include "bench/SaverProcess.h"

#include <cstdlib>
#include <vector>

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
    std::printf("page changes, mean PSS of the program and its page processes over the hundred (MB)\n");
    std::vector<double> means; // one a hundred changes, MB
    long reached = 0;
    double sum = 0;
    for (long change = 1; change <= changes; ++change) {
        const auto limit = std::chrono::milliseconds(changeTime * 1000L * 3 + 60000);
        if (!WaitFor([&] { return CountLines(trace, navigated) >= change; }, limit, 100ms)) {
            std::printf("only %ld page changes happened\n", CountLines(trace, navigated));
            break;
        }
        reached = change;
        sum += FamilyPssKb(pid) / 1024.0;
        if (change % 100 == 0) {
            means.push_back(sum / 100);
            sum = 0;
            std::printf("%5ld %8.1f\n", change, means.back());
        }
    }
    const bool restarted = CountLines(trace, "RSCount = ") > 0;
    Stop(pid);
    if (means.size() >= 3) {
        // Least squares over (hundred, mean), from the second hundred.
        const double n = double(means.size() - 1);
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (size_t i = 1; i < means.size(); ++i) {
            sx += double(i);
            sy += means[i];
            sxx += double(i) * double(i);
            sxy += double(i) * means[i];
        }
        const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
        std::printf("growth from the mean of changes 101-200 to the mean of changes %ld-%ld: %.1f MB; trend %.2f MB "
                    "per 1,000 changes (target: under 5 MB from page 100 to page 2,000)%s\n",
            long(means.size()) * 100 - 99, long(means.size()) * 100, means.back() - means[1], slope * 10,
            restarted ? " (the program restarted: figures are not comparable)" : "");
    }
    return reached == changes ? 0 : 1;
}
