#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern char** environ;

namespace qor::testing {

// An Xvfb of this test program's own, on a display number Xvfb chooses (-displayfd), which
// DISPLAY then names. Stopped when the object goes.
class PrivateXvfb {
public:
    explicit PrivateXvfb(const std::string& screen = "1024x768x24")
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = { "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", nullptr };
        if (::posix_spawnp(&m_pid, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            m_pid = 0;
        ::close(fds[1]);
        std::string number;
        char c;
        while (m_pid && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (!number.empty())
            ::setenv("DISPLAY", (":" + number).c_str(), 1);
        m_running = !number.empty();
    }
    ~PrivateXvfb()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    PrivateXvfb(const PrivateXvfb&) = delete;
    PrivateXvfb& operator=(const PrivateXvfb&) = delete;

    bool running() const { return m_running; }
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = 0;
    bool m_running = false;
};

} // namespace qor::testing
