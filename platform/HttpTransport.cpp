#include "platform/HttpTransport.h"

namespace qor::platform {

bool IsPlainHttpHost(std::string_view host)
{
    if (host.empty())
        return false;
    for (unsigned char c : host) {
        if (c <= ' ' || c >= 0x7f || c == '@' || c == '/' || c == '?' || c == '#' || c == '\\')
            return false;
    }
    return true;
}

} // namespace qor::platform
