#include "tests/support/Unprivileged.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qor::testing {

namespace {

int WaitFor(pid_t child)
{
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

int RunInChild(const std::function<int()>& body)
{
    pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0)
        ::_exit(body());
    return WaitFor(child);
}

int RunAsNobody(const std::function<int()>& body)
{
    return RunInChild([&] {
        struct passwd* nobody = ::getpwnam("nobody");
        uid_t uid = nobody ? nobody->pw_uid : 65534;
        gid_t gid = nobody ? nobody->pw_gid : 65534;
        if (::setgroups(0, nullptr) != 0 && ::getuid() == 0)
            return 100;
        if (::setgid(gid) != 0 || ::setuid(uid) != 0)
            return 101;
        return body();
    });
}

} // namespace qor::testing
