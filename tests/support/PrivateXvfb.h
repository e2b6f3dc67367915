#pragma once

#include <sys/types.h>

#include <string>

namespace qor::testing {

// An Xvfb of this test program's own, on a display number Xvfb chooses (-displayfd) and names
// once it accepts clients, which DISPLAY then names. Stopped when the object goes.
class PrivateXvfb {
public:
    explicit PrivateXvfb(const std::string& screen = "1024x768x24");
    ~PrivateXvfb();
    PrivateXvfb(const PrivateXvfb&) = delete;
    PrivateXvfb& operator=(const PrivateXvfb&) = delete;

    bool running() const { return m_running; }
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    bool m_running = false;
};

} // namespace qor::testing
