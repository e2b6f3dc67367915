#include "platform/NetworkState.h"

#include <windows.h>
#include <wininet.h>

namespace qor::platform {

namespace {

// The system's own answer: connected through a LAN, a modem or a proxy, not offline.
class WinInetNetworkState final : public NetworkState {
public:
    bool IsConnected() const override
    {
        DWORD flags = 0;
        return InternetGetConnectedState(&flags, 0) && !(flags & INTERNET_CONNECTION_OFFLINE);
    }
};

} // namespace

const NetworkState& SystemNetworkState()
{
    static const WinInetNetworkState state;
    return state;
}

} // namespace qor::platform
