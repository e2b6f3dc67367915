#include "platform/Clock.h"

#include <chrono>

namespace qor::platform {

namespace {

class SystemCalendarClock final : public Clock {
public:
    int64_t Now() const override
    {
        using namespace std::chrono;
        return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    }
};

} // namespace

Clock& SystemClock()
{
    static SystemCalendarClock clock; // stateless: sharing one instance is safe
    return clock;
}

} // namespace qor::platform
