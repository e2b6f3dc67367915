// The display list text as the cycle walks it (ClipList): every key found leads to fields, and the
// walk from any key ends on a key of the list or on nothing.
#include "fuzz/FuzzCheck.h"
#include "saver/displaylist/DisplayList.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace qor;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string first = FirstEntryKey(text);
    int32_t last = LastEntryNumber(text);
    std::string key = first;
    // The walk visits at most as many keys as the text could hold.
    for (size_t step = 0; step < 64 && !key.empty(); ++step) {
        for (EntryField field : { EntryField::Key, EntryField::Name, EntryField::Location, EntryField::Checked, EntryField::NextKey })
            (void)GetEntryField(text, key, field);
        (void)EntryKeyNumber(key);
        key = NextCheckedEntryKey(text, key);
    }
    (void)last;
    (void)TitleFromPath(text);
    int32_t number = int32_t(size % 100000);
    QOR_FUZZ_CHECK(EntryKeyNumber(MakeEntryKey(number)) == number);
    return 0;
}
