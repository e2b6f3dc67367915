// The values file of a settings key: whatever it holds parses, and what is parsed writes back to
// a text that parses to the same values.
#include "fuzz/FuzzCheck.h"
#include "platform/linux/RegFileFormat.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using qor::platform::RegFileFormat;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto values = RegFileFormat::Parse(text);
    auto again = RegFileFormat::Parse(RegFileFormat::Serialize("HKEY_CURRENT_USER\\Fuzz", values));
    QOR_FUZZ_CHECK(again.size() == values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        QOR_FUZZ_CHECK(again[i].name == values[i].name);
        QOR_FUZZ_CHECK(again[i].value.type == values[i].value.type);
        QOR_FUZZ_CHECK(again[i].value.data == values[i].value.data);
    }
    return 0;
}
