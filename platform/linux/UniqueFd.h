/*
 * Owns one file descriptor and closes it on destruction, with -1 meaning none. It can be moved but
 * not copied, and a moved-from object holds -1.
 */
#pragma once

#include <unistd.h>
#include <utility>

namespace qor::platform {

// A file descriptor that closes itself.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) { }
    ~UniqueFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) { }
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other)
            UniqueFd(std::move(other)).Swap(*this);
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

private:
    void Swap(UniqueFd& other) noexcept { std::swap(m_fd, other.m_fd); }

    int m_fd = -1;
};

} // namespace qor::platform
