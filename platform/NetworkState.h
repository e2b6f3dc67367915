#pragma once

namespace qor::platform {

// Whether the system reports a connection to a network beyond this machine.
class NetworkState {
public:
    virtual ~NetworkState() = default;
    virtual bool IsConnected() const = 0;
};

// The system's network state.
const NetworkState& SystemNetworkState();

} // namespace qor::platform
