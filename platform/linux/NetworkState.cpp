#include "platform/NetworkState.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace qor::platform {

namespace {

// Connected when an interface other than loopback is up, running and has an address: the state
// the desktop's "offline" indicators show.
class LinuxNetworkState final : public NetworkState {
public:
    bool IsConnected() const override
    {
        ifaddrs* list = nullptr;
        if (::getifaddrs(&list) != 0)
            return false;
        bool connected = false;
        for (ifaddrs* entry = list; entry && !connected; entry = entry->ifa_next) {
            if (!entry->ifa_addr)
                continue;
            int family = entry->ifa_addr->sa_family;
            unsigned flags = entry->ifa_flags;
            connected = (family == AF_INET || family == AF_INET6) && (flags & IFF_UP) && (flags & IFF_RUNNING)
                && !(flags & IFF_LOOPBACK);
        }
        ::freeifaddrs(list);
        return connected;
    }
};

} // namespace

const NetworkState& SystemNetworkState()
{
    static const LinuxNetworkState state;
    return state;
}

} // namespace qor::platform
