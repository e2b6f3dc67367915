#include "platform/Processes.h"

#include "platform/linux/ChildProcess.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

extern char** environ;

namespace qor::platform {

namespace {

std::string FindOnSearchPath(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return name;
    const char* path = std::getenv("PATH");
    std::string_view dirs = (path && *path) ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!dirs.empty()) {
        size_t colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

void WriteAll(int fd, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t written = ::write(fd, bytes, size);
        if (written <= 0)
            return;
        bytes += written;
        size -= size_t(written);
    }
}

struct Report {
    char kind; // 'P': the started process's id follows; 'E': an error number follows
    int64_t value;
};

// In the child before exec: the standard streams on the given descriptors (-1: /dev/null), every
// other descriptor closed at exec, no signal blocked. Only async-signal-safe calls.
void PrepareChildStreams(int input, int output, int error)
{
    int devNull = ::open("/dev/null", O_RDWR);
    const int streams[3] = { input, output, error };
    for (int target = 0; target < 3; ++target) {
        int source = streams[target] >= 0 ? streams[target] : devNull;
        if (source == target)
            ::fcntl(target, F_SETFD, 0); // kept across exec
        else if (source >= 0)
            ::dup2(source, target);
    }
    if (devNull > 2)
        ::close(devNull);
    if (::syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC) != 0) {
        long last = ::sysconf(_SC_OPEN_MAX);
        for (int fd = 3; fd < (last > 0 ? last : 1024); ++fd)
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

bool IsThisProgram(const std::string& program)
{
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::canonical(program, error);
    return !error && resolved.string() == CurrentExecutablePath();
}

// The program an argument vector names, found on the search path; empty with `error` set when
// there is none.
std::string ResolveProgram(const std::vector<std::string>& argv, int& error)
{
    if (argv.empty() || argv[0].empty()) {
        error = EINVAL;
        return {};
    }
    std::string program = FindOnSearchPath(argv[0]);
    if (program.empty())
        error = ENOENT;
    return program;
}

// Forks with a pipe from the child to this process. The child alone keeps the write end,
// close-on-exec, to report why its exec failed; this process keeps the read end. Returns the
// child's id (0 in the child), or -1 with `error` set.
pid_t ForkReporting(int& readEnd, int& writeEnd, int& error)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = errno;
        return -1;
    }
    pid_t pid = ::fork();
    if (pid < 0) {
        error = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        return -1;
    }
    if (pid == 0) {
        ::close(fds[0]);
        writeEnd = fds[1];
    } else {
        ::close(fds[1]);
        readEnd = fds[0];
    }
    return pid;
}

std::vector<char*> ArgumentPointers(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    return args;
}

// This process's environment with `set` applied, made before the fork (the child may not allocate).
std::vector<std::string> ChildEnvironment(const std::vector<std::pair<std::string, std::string>>& set)
{
    std::vector<std::string> result;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text(*entry);
        std::string_view name = text.substr(0, text.find('='));
        if (std::none_of(set.begin(), set.end(), [&](const auto& variable) { return variable.first == name; }))
            result.emplace_back(text);
    }
    for (const auto& [name, value] : set)
        result.push_back(name + "=" + value);
    return result;
}

} // namespace

StartResult StartDetached(const std::vector<std::string>& argv)
{
    StartResult result;
    std::string program = ResolveProgram(argv, result.error);
    if (program.empty())
        return result;
    std::vector<char*> args = ArgumentPointers(argv);
    bool keepStandardError = IsThisProgram(program);

    // Two forks: the middle process exits at once, so the started program is nobody's child to
    // reap and lives on in a session of its own after this process ends.
    int reports = -1, reportTo = -1;
    pid_t middle = ForkReporting(reports, reportTo, result.error);
    if (middle < 0)
        return result;
    if (middle == 0) {
        ::setsid();
        pid_t grandchild = ::fork();
        if (grandchild != 0) {
            Report report { grandchild > 0 ? 'P' : 'E', grandchild > 0 ? int64_t(grandchild) : int64_t(errno) };
            WriteAll(reportTo, &report, sizeof report);
            ::_exit(0);
        }
        PrepareChildStreams(-1, -1, keepStandardError ? 2 : -1);
        ::execv(program.c_str(), args.data());
        Report report { 'E', int64_t(errno) };
        WriteAll(reportTo, &report, sizeof report);
        ::_exit(127);
    }

    ::waitpid(middle, nullptr, 0);
    Report report {};
    // The pipe closes when exec succeeds (close-on-exec) or reports why it failed.
    while (::read(reports, &report, sizeof report) == ssize_t(sizeof report)) {
        if (report.kind == 'P') {
            result.started = true;
            result.processId = report.value;
        } else {
            result.started = false;
            result.error = int(report.value);
        }
    }
    ::close(reports);
    return result;
}

ChildStart StartChild(const std::vector<std::string>& argv, const ChildOptions& options)
{
    ChildStart result;
    std::string program = ResolveProgram(argv, result.error);
    if (program.empty())
        return result;
    std::vector<char*> args = ArgumentPointers(argv);
    std::vector<std::string> environment = ChildEnvironment(options.environment);
    std::vector<char*> variables = ArgumentPointers(environment);
    int reports = -1, reportTo = -1;
    pid_t child = ForkReporting(reports, reportTo, result.error);
    if (child < 0)
        return result;
    if (child == 0) {
        if (options.newSession)
            ::setsid();
        PrepareChildStreams(options.input, options.output, options.error);
        ::execve(program.c_str(), args.data(), variables.data());
        int error = errno;
        WriteAll(reportTo, &error, sizeof error);
        ::_exit(127);
    }
    // The pipe closes when exec succeeds (close-on-exec) or reports why it failed.
    int execError = 0;
    ssize_t got;
    do {
        got = ::read(reports, &execError, sizeof execError);
    } while (got < 0 && errno == EINTR);
    ::close(reports);
    if (got == ssize_t(sizeof execError)) {
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
        result.error = execError;
        return result;
    }
    result.pid = child;
    return result;
}

RunResult RunAndWait(const std::vector<std::string>& argv)
{
    RunResult result;
    ChildStart child = StartChild(argv);
    if (child.pid < 0) {
        result.error = child.error;
        return result;
    }
    int status = 0;
    while (::waitpid(child.pid, &status, 0) < 0) {
        if (errno != EINTR) {
            result.error = errno;
            return result;
        }
    }
    result.started = true;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string CurrentExecutablePath()
{
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.string();
}

uint32_t CurrentThreadId()
{
    return uint32_t(::syscall(SYS_gettid));
}

} // namespace qor::platform
