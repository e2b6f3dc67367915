/*
 * Maps why a transport ended a transfer itself to the result it reports, and tests whether a host
 * string holds only a host.
 */
#include "platform/HttpTransport.h"

namespace qor::platform {

HttpResult HttpAbortResult(HttpAbort abort, bool connected)
{
    switch (abort) {
    case HttpAbort::NoProgress:
        // Before a connection exists, hitting the no-progress limit means the server never
        // answered.
        return { connected ? HttpError::NoProgress : HttpError::CannotConnect,
            "no data arrived within the no-progress limit" };
    case HttpAbort::TimedOut: return { HttpError::TimedOut, "the transfer took longer than its limit" };
    case HttpAbort::HeadersTooLarge: return { HttpError::HeadersTooLarge, "the response head is too large" };
    case HttpAbort::Cancelled: return { HttpError::Cancelled, "cancelled" };
    case HttpAbort::None: break;
    }
    return {};
}

bool IsPlainHttpHost(std::string_view host)
{
    if (host.empty())
        return false;
    for (unsigned char c : host) {
        // Spaces, control bytes, non-ASCII bytes and credential, path or query separators each
        // reject the host, so "a@b" fails.
        if (c <= ' ' || c >= 0x7f || c == '@' || c == '/' || c == '?' || c == '#' || c == '\\')
            return false;
    }
    return true;
}

} // namespace qor::platform
