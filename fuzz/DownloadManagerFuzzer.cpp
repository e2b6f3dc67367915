// The download manager's answer (JSON from another program) turned into records, and the records
// as the marquee shows them: no figure may overflow, every record keeps its four fields.
#include "fuzz/FuzzCheck.h"
#include "platform/linux/Aria2Link.h"
#include "saver/marquee/MarqueeFormat.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string answer(reinterpret_cast<const char*>(data), size);
    bool first = true;
    for (const std::string& record : qor::platform::Aria2Link::RecordsFromAnswer(answer)) {
        QOR_FUZZ_CHECK(std::count(record.begin(), record.end(), '|') == 4);
        (void)qor::FormatDownloadRecord(record, first);
        first = false;
    }
    // The marquee takes any record text, well formed or not.
    (void)qor::FormatDownloadRecord(answer, true);
    return 0;
}
