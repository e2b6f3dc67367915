// The user's xscreensaver settings file: whatever it holds, selecting the program once makes it
// the selected mode, and a second time changes nothing.
#include "fuzz/FuzzCheck.h"
#include "tools/setsaver/XScreenSaverFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using qor::setsaver::XScreenSaverFile;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string program = "/usr/bin/Qorvane";

    XScreenSaverFile first(text);
    size_t index = first.SelectProgram(program);
    XScreenSaverFile reread(first.Text());
    QOR_FUZZ_CHECK(reread.Value("mode") == "one");
    QOR_FUZZ_CHECK(reread.Value("selected") == std::to_string(index));
    reread.SelectProgram(program);
    QOR_FUZZ_CHECK(reread.Text() == first.Text());
    return 0;
}
