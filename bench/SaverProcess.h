#pragma once

// The real Qorvane program run from outside, as the benchmarks of the running program measure it:
// started on a private hive with settings written through qorctl, its trace kept in a file, and
// its memory and CPU read from /proc for the program and every process below it (the page
// processes).
#include "platform/linux/ChildProcess.h"
#include "platform/linux/gui/X11TopLevels.h"
#include "tests/support/PrivateXvfb.h"

#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qor::bench {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Starts `argv`; its output goes to `output` (appended), or nowhere when empty. 0 when it could not.
inline pid_t Spawn(const std::vector<std::string>& argv, const fs::path& output = {})
{
    platform::ChildOptions options;
    if (!output.empty()) {
        options.output = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        options.error = options.output;
    }
    const pid_t pid = platform::StartChild(argv, options).pid;
    if (options.output >= 0)
        ::close(options.output);
    return pid > 0 ? pid : 0;
}

inline int Run(const std::vector<std::string>& argv)
{
    const pid_t pid = Spawn(argv);
    int status = 0;
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline void Stop(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(100ms);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// The fields of /proc/PID/stat after the command name: state is [0], the parent [1].
inline std::vector<std::string> StatFields(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    std::vector<std::string> fields;
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return fields;
    std::istringstream rest(text.substr(close + 2));
    for (std::string field; rest >> field;)
        fields.push_back(field);
    return fields;
}

// `root` and every process below it.
inline std::vector<pid_t> Family(pid_t root)
{
    std::vector<pid_t> family { root };
    std::vector<std::pair<pid_t, pid_t>> all; // pid, parent
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const auto fields = StatFields(pid_t(std::stol(name)));
        if (fields.size() > 1)
            all.emplace_back(pid_t(std::stol(name)), pid_t(std::stol(fields[1])));
    }
    for (size_t i = 0; i < family.size(); ++i)
        for (const auto& [pid, parent] : all)
            if (parent == family[i])
                family.push_back(pid);
    return family;
}

// Proportional set size in kilobytes: shared pages are counted once across the family.
inline long PssKb(pid_t pid)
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

inline long FamilyPssKb(pid_t root)
{
    long total = 0;
    for (pid_t pid : Family(root))
        total += PssKb(pid);
    return total;
}

// CPU clock ticks of the family: each live process's own time and that of its children that
// ended and were waited for (the kernel adds those to the parent's cutime and cstime).
inline long FamilyCpuTicks(pid_t root)
{
    long total = 0;
    for (pid_t pid : Family(root)) {
        const auto f = StatFields(pid);
        // utime [11], stime [12], cutime [13], cstime [14]
        if (f.size() > 14)
            total += std::stol(f[11]) + std::stol(f[12]) + std::stol(f[13]) + std::stol(f[14]);
    }
    return total;
}

// Percent of one core the family of `root` (and the X server) used over `seconds` from now.
struct CpuShare {
    double program = 0;
    double server = 0;
};
inline CpuShare MeasureCpu(pid_t root, pid_t server, std::chrono::seconds seconds)
{
    const long before = FamilyCpuTicks(root);
    const long serverBefore = FamilyCpuTicks(server);
    const auto start = SteadyClock::now();
    std::this_thread::sleep_for(seconds);
    const long after = FamilyCpuTicks(root);
    const long serverAfter = FamilyCpuTicks(server);
    const double wall = std::chrono::duration<double>(SteadyClock::now() - start).count();
    const double tick = double(::sysconf(_SC_CLK_TCK));
    return { 100.0 * double(after - before) / tick / wall, 100.0 * double(serverAfter - serverBefore) / tick / wall };
}

// Waits, polling every `poll`, until `done` holds or `limit` has passed; says which.
inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit,
    std::chrono::milliseconds poll = 50ms)
{
    const auto until = SteadyClock::now() + limit;
    while (!done()) {
        if (SteadyClock::now() > until)
            return false;
        std::this_thread::sleep_for(poll);
    }
    return true;
}

// How many lines of the file hold `needle`.
inline long CountLines(const fs::path& file, const std::string& needle)
{
    std::ifstream in(file);
    long count = 0;
    for (std::string line; std::getline(in, line);)
        count += line.find(needle) != std::string::npos;
    return count;
}

// A private X server, a hive of its own and the programs, for one benchmark run.
class SaverBench {
public:
    // The programs are those of the build the benchmark belongs to.
    explicit SaverBench(const std::string& screen)
        : m_xvfb(screen)
    {
        const fs::path self = fs::canonical("/proc/self/exe");
        saver = (self.parent_path() / "../saver/app/Qorvane").string();
        qorctl = (self.parent_path() / "../tools/ctl/qorctl").string();
        bareView = (self.parent_path() / "qor_bench_bare_view").string();
        dir = fs::temp_directory_path() / (self.filename().string() + "-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        ::setenv("QORVANE_USER_REGISTRY", (dir / "user").c_str(), 1);
        ::setenv("QORVANE_MACHINE_REGISTRY", (dir / "machine").c_str(), 1);
        // Held open, so the server never resets between the programs it serves.
        if (m_xvfb.running())
            display = ::XOpenDisplay(nullptr);
    }
    ~SaverBench()
    {
        if (display)
            ::XCloseDisplay(display);
        fs::remove_all(dir);
    }
    SaverBench(const SaverBench&) = delete;
    SaverBench& operator=(const SaverBench&) = delete;

    bool Ready() const { return display != nullptr; }
    pid_t ServerPid() const { return m_xvfb.pid(); }
    bool Set(const std::string& name, const std::string& value) const
    {
        return Run({ qorctl, "set", name, value }) == 0;
    }
    // Starts the saver full screen with its trace in `trace`; waits for its window.
    pid_t Start(const fs::path& trace = {}) const
    {
        const pid_t pid = Spawn({ saver, "/s" }, trace);
        platform::X11TopLevels windows(display);
        WaitFor([&] { return windows.Find("Qorvane SS") != 0; }, 30s);
        return pid;
    }
    // Starts the engine alone on `page`, full screen; waits for its window.
    pid_t StartBareView(const fs::path& page) const
    {
        const pid_t pid = Spawn({ bareView, "file://" + page.string() });
        platform::X11TopLevels windows(display);
        WaitFor([&] { return windows.Find("Bare view") != 0; }, 30s);
        return pid;
    }
    // The local page `name` in `dir`, a colour and a heading.
    fs::path Page(const std::string& name, const std::string& color, const std::string& text,
        const std::string& extra = {}) const
    {
        const fs::path file = dir / name;
        std::ofstream(file) << "<html><body style=\"margin:0;background:" << color
                            << "\"><h1 style=\"font:64px sans-serif\">" << text << "</h1>" << extra << "</body></html>";
        return file;
    }

    std::string saver;
    std::string qorctl;
    std::string bareView;
    fs::path dir;
    Display* display = nullptr;

private:
    testing::PrivateXvfb m_xvfb;
};

} // namespace qor::bench
