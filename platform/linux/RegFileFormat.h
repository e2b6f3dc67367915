#pragma once

#include "platform/Registry.h"

#include <string>
#include <string_view>
#include <vector>

namespace qor::platform {

// The values of one key in the registry export text format:
//   "Text"="with \\ and \" escaped"
//   "Number"=dword:0000000f
//   "Bytes"=hex:01,02
// A text that holds control characters is written as hex(1): with its bytes, so every text
// round-trips exactly. Value names compare without regard to ASCII case.
class RegFileFormat {
public:
    // The largest values file that is read: several times what the settings of one key can hold
    // (a display list and texts of a megabyte each, escaped), far below what would stall a reader.
    static constexpr size_t kMaxFileBytes = 16 * 1024 * 1024;

    // Reads what can be read: unknown, damaged or truncated lines are skipped, never fatal. Time
    // grows linearly with the text; a name given twice keeps its last value.
    static std::vector<NamedRegValue> Parse(std::string_view text);
    static std::string Serialize(std::string_view keyHeader, const std::vector<NamedRegValue>& values);

    static bool NamesEqual(std::string_view a, std::string_view b);
};

} // namespace qor::platform
