// CPU of the program's own marquee band: the real Qorvane program, full screen on a private
// 1920 x 1080 Xvfb over a static page, the band moving at the given speed, with a one-line remote
// message and with a remote message of a megabyte. Counts the program, its page processes and the
// X server that composites what they draw. The band's cost must not depend on its text: the
// megabyte is to stay within twice the one line.
//
//   qor_bench_marquee_window [speed 1-10, 5] [seconds, 30]

// Before X11's headers, whose macros (Success) break the registry's names.
#include "platform/Clock.h"
#include "platform/linux/FileRegistry.h"
#include "saver/settings/RegistryStore.h"

#include "bench/SaverProcess.h"

#include <cstdlib>

using namespace qor;
using namespace qor::bench;

namespace {

std::string MegabyteMessage()
{
    std::string message;
    for (int i = 0; message.size() < 1'000'000; ++i)
        message += "Line " + std::to_string(i) + " of the news of the day, sent to every screen.\r\n";
    return message;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int speed = argc > 1 ? std::atoi(argv[1]) : 5;
    const auto seconds = std::chrono::seconds(argc > 2 ? std::atoi(argv[2]) : 30);
    SaverBench bench("1920x1080x24");
    if (!bench.Ready()) {
        std::fprintf(stderr, "no X display could be started\n");
        return 1;
    }
    bench.Set("ClipList", "QORSSL3.00|<<0>>|Splash|" + bench.Page("page.html", "#3366cc", "Static").string() + "|1|");
    bench.Set("CurrentIndex", "<<0>>");
    bench.Set("Change", "0");
    bench.Set("EnableAutoScroll", "0");
    bench.Set("ShowTicker", "1");
    bench.Set("TickerSpeed", std::to_string(speed));
    bench.Set("ShowRemoteMessage", "1");

    // The message is stored as a finished remote update stores it (too long for a command line).
    platform::FileRegistry registry({ bench.dir / "user", bench.dir / "machine", bench.dir / "users" });
    CRegistryStore store(registry, platform::SystemClock());
    double oneLine = 0;
    for (const std::string& message : { std::string("The office is closed on Friday afternoon."), MegabyteMessage() }) {
        if (!store.WriteProfileStringNew(false, "LastRemoteMessage", message, "")
            || store.GetProfileStringNew(false, "LastRemoteMessage", "", "").size() != message.size()) {
            std::fprintf(stderr, "the message of %zu bytes could not be stored\n", message.size());
            return 1;
        }
        const fs::path trace = bench.dir / "trace.log";
        const pid_t pid = bench.Start(trace);
        std::this_thread::sleep_for(5s);
        const CpuShare cpu = MeasureCpu(pid, bench.ServerPid(), seconds);
        const bool alive = ::waitpid(pid, nullptr, WNOHANG) == 0;
        Stop(pid);
        const double total = cpu.program + cpu.server;
        std::printf("speed %d, remote message of %zu bytes: CPU %.2f%% of one core (program %.2f%%, X server %.2f%%)%s",
            speed, message.size(), total, cpu.program, cpu.server, alive ? "" : " (the program ended early)");
        if (oneLine == 0)
            oneLine = total;
        else
            std::printf("; %.2f times the one line (target: at most 2)", total / oneLine);
        std::printf("\n");
        std::this_thread::sleep_for(500ms);
    }
    return 0;
}
