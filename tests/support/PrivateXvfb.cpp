#include "tests/support/PrivateXvfb.h"

#include "platform/linux/ChildProcess.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qor::testing {

namespace {
// Xvfb names its display within this, even on a loaded machine.
constexpr int kStartLimitMs = 60000;
} // namespace

PrivateXvfb::PrivateXvfb(const std::string& screen)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return;
    // The server writes its display number to its standard output, the pipe.
    platform::ChildOptions options;
    options.output = fds[1];
    m_pid = platform::StartChild(
        { "Xvfb", "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-noreset" }, options).pid;
    ::close(fds[1]);
    std::string number;
    pollfd ready { fds[0], POLLIN, 0 };
    char c = 0;
    while (m_pid > 0 && ::poll(&ready, 1, kStartLimitMs) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(fds[0]);
    if (!number.empty())
        ::setenv("DISPLAY", (":" + number).c_str(), 1);
    m_running = !number.empty() && c == '\n';
}

PrivateXvfb::~PrivateXvfb()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
}

} // namespace qor::testing
