// The screen saver as users run it, measured from outside: a private Xvfb, the real Qorvane
// program and its page processes. Prints the time from start to the first page painted, the memory
// (proportional set size) of the program and its page processes after 10 and after 200 page
// changes, and the CPU they use while one static page is shown for 30 seconds.
//
//   qor_bench_saver_run [path/to/Qorvane] [path/to/qorctl]

#include "platform/WindowMessages.h"
#include "platform/linux/gui/X11TopLevels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

pid_t Spawn(const std::vector<std::string>& argv, bool quiet = true)
{
    pid_t pid = fork();
    if (pid == 0) {
        if (quiet) {
            FILE* null = std::fopen("/dev/null", "w");
            if (null) {
                dup2(fileno(null), 1);
                dup2(fileno(null), 2);
            }
        }
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

int Run(const std::vector<std::string>& argv)
{
    pid_t pid = Spawn(argv);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Stop(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(100ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

std::vector<pid_t> Family(pid_t root)
{
    std::vector<pid_t> family { root };
    for (size_t i = 0; i < family.size(); ++i) {
        for (const auto& entry : fs::directory_iterator("/proc")) {
            std::string name = entry.path().filename();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            std::ifstream stat(entry.path() / "stat");
            std::string text((std::istreambuf_iterator<char>(stat)), {});
            size_t close = text.rfind(')');
            if (close == std::string::npos)
                continue;
            std::istringstream rest(text.substr(close + 2));
            std::string state;
            pid_t ppid = 0;
            rest >> state >> ppid;
            if (ppid == family[i])
                family.push_back(pid_t(std::stol(name)));
        }
    }
    return family;
}

// Proportional set size in kilobytes: shared library pages are counted once across the family.
long PssKb(pid_t pid)
{
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string key;
    long value = 0;
    while (rollup >> key) {
        if (key == "Pss:") {
            rollup >> value;
            return value;
        }
        rollup.ignore(4096, '\n');
    }
    return 0;
}

long FamilyPssKb(pid_t root)
{
    long total = 0;
    for (pid_t pid : Family(root))
        total += PssKb(pid);
    return total;
}

// User and system CPU time in clock ticks, children that already ended included.
long CpuTicks(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream rest(text.substr(close + 2));
    std::vector<std::string> fields;
    std::string field;
    while (rest >> field)
        fields.push_back(field);
    // After the name: state(0) ... utime(11) stime(12).
    return fields.size() > 12 ? std::stol(fields[11]) + std::stol(fields[12]) : 0;
}

long FamilyCpuTicks(pid_t root)
{
    long total = 0;
    for (pid_t pid : Family(root))
        total += CpuTicks(pid);
    return total;
}

unsigned long PixelAt(Display* display, int x, int y)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return pixel & 0xFFFFFF;
}

std::string Page(const std::string& color, const std::string& text)
{
    return "<html><body style=\"margin:0;background:" + color + "\"><h1 style=\"font:64px sans-serif\">" + text
        + "</h1></body></html>";
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    fs::path self = fs::canonical("/proc/self/exe").parent_path();
    std::string saver = argc > 1 ? argv[1] : (self / "../saver/app/Qorvane").string();
    std::string qorctl = argc > 2 ? argv[2] : (self / "../tools/ctl/qorctl").string();

    fs::path dir = fs::temp_directory_path() / ("qorvane-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    setenv("QORVANE_USER_REGISTRY", (dir / "user").c_str(), 1);
    setenv("QORVANE_MACHINE_REGISTRY", (dir / "machine").c_str(), 1);

    // A private X server that never resets between clients.
    std::mt19937 random(std::random_device {}());
    pid_t xvfb = 0;
    Display* display = nullptr;
    for (int attempt = 0; attempt < 30 && !display; ++attempt) {
        int number = 200 + int(random() % 700);
        if (fs::exists("/tmp/.X" + std::to_string(number) + "-lock"))
            continue;
        std::string name = ":" + std::to_string(number);
        xvfb = Spawn({ "Xvfb", name, "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset" });
        for (int i = 0; i < 100 && !display; ++i) {
            std::this_thread::sleep_for(50ms);
            display = XOpenDisplay(name.c_str());
        }
        if (display)
            setenv("DISPLAY", name.c_str(), 1);
        else
            Stop(xvfb);
    }
    if (!display) {
        std::fprintf(stderr, "no X display could be started\n");
        return 1;
    }

    // 200 pages of different colours, and the first-paint page in a colour of its own.
    std::string list = "QORSSL3.00|";
    for (int i = 0; i < 200; ++i) {
        char color[8];
        std::snprintf(color, sizeof color, "#%02x%02x%02x", (i * 37) % 200, (i * 91) % 200, (i * 53) % 200);
        fs::path file = dir / ("page" + std::to_string(i) + ".html");
        std::ofstream(file) << Page(color, "Page " + std::to_string(i));
        list += "<<" + std::to_string(i) + ">>|Page " + std::to_string(i) + "|" + file.string() + "|1|";
    }
    std::ofstream(dir / "first.html") << Page("#3366cc", "First");
    auto set = [&](const std::string& name, const std::string& value) { Run({ qorctl, "set", name, value }); };
    set("ShowTicker", "0");
    set("Change", "0");
    set("EnableAutoScroll", "0");
    set("CurrentIndex", "<<0>>");

    // 1. Start to first page painted.
    set("ClipList", "QORSSL3.00|<<0>>|First|" + (dir / "first.html").string() + "|1|");
    std::vector<double> firstPaint;
    for (int run = 0; run < 5; ++run) {
        auto start = Clock::now();
        pid_t pid = Spawn({ saver, "/s" });
        bool painted = false;
        while (Clock::now() - start < 20s) {
            if (PixelAt(display, 640, 400) == 0x3366cc) {
                painted = true;
                break;
            }
            std::this_thread::sleep_for(2ms);
        }
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (painted)
            firstPaint.push_back(ms);
        Stop(pid);
        std::this_thread::sleep_for(500ms);
    }
    std::printf("start to first page painted (ms):");
    for (double ms : firstPaint)
        std::printf(" %.0f", ms);
    std::printf("\n");

    // 2. Memory after 10 and 200 page changes, driven by the next-entry message.
    set("ClipList", list);
    set("CurrentIndex", "<<0>>");
    pid_t pid = Spawn({ saver, "/s" });
    std::this_thread::sleep_for(3s);
    qor::platform::X11TopLevels windows(display);
    Window saverWindow = windows.Find("Qorvane SS");
    long pssStart = FamilyPssKb(pid);
    long pss10 = 0;
    for (int change = 1; change <= 200; ++change) {
        windows.Post(saverWindow, qor::platform::WM_TIMER, 99, 0);
        std::this_thread::sleep_for(250ms);
        if (change == 10) {
            std::this_thread::sleep_for(2s);
            pss10 = FamilyPssKb(pid);
        }
    }
    std::this_thread::sleep_for(3s);
    long pss200 = FamilyPssKb(pid);
    std::printf("memory (PSS of the program and its page processes, MB): at start %.1f, after 10 changes %.1f, "
                "after 200 changes %.1f\n",
        pssStart / 1024.0, pss10 / 1024.0, pss200 / 1024.0);
    Stop(pid);
    std::this_thread::sleep_for(500ms);

    // 3. CPU while one static page is shown for 30 seconds: the program with its page processes,
    // and the X server that composites what they draw; then with the marquee moving over it.
    set("ClipList", "QORSSL3.00|<<0>>|First|" + (dir / "first.html").string() + "|1|");
    auto measureStaticPage = [&](const char* what) {
        pid = Spawn({ saver, "/s" });
        std::this_thread::sleep_for(5s);
        long before = FamilyCpuTicks(pid);
        long serverBefore = FamilyCpuTicks(xvfb);
        auto start = Clock::now();
        std::this_thread::sleep_for(30s);
        long after = FamilyCpuTicks(pid);
        long serverAfter = FamilyCpuTicks(xvfb);
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        double tick = double(sysconf(_SC_CLK_TCK));
        std::printf("CPU while a static page is shown for 30 s%s: %.2f%% of one core (X server %.2f%%)\n", what,
            100.0 * double(after - before) / tick / seconds, 100.0 * double(serverAfter - serverBefore) / tick / seconds);
        Stop(pid);
        std::this_thread::sleep_for(500ms);
    };
    measureStaticPage("");
    set("ShowTicker", "1");
    set("TickerSpeed", "5");
    measureStaticPage(" with the marquee moving at the default speed 5 (55 ms)");
    set("TickerSpeed", "10");
    measureStaticPage(" with the marquee moving at speed 10 (5 ms)");

    XCloseDisplay(display);
    Stop(xvfb);
    fs::remove_all(dir);
    return 0;
}
