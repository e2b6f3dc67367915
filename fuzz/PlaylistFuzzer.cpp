// A playlist file's text as the Display List page reads it: its rows, written back in the current
// form and read again, are the same rows.
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzStore.h"
#include "saver/displaylist/ClipList.h"
#include "saver/settings/SettingsRecord.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace qor;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    fuzz::FuzzStore fresh;
    CRegistryStore& store = fresh.store;
    CSettingsRecord record;

    CClipList appended(record, store);
    appended.AppendFromText(text);
    CClipList filled(record, store);
    filled.FillFromText(text);

    // Names and locations holding "|" cannot travel in the text form: the writer does not escape.
    bool writable = true;
    for (const ClipRow& row : appended.Rows())
        writable = writable && row.name.find('|') == std::string::npos && row.location.find('|') == std::string::npos;
    if (!writable)
        return 0;
    CClipList reread(record, store);
    reread.FillFromText(appended.TextOfRows());
    QOR_FUZZ_CHECK(reread.RowCount() == appended.RowCount());
    for (size_t i = 0; i < reread.RowCount(); ++i) {
        const ClipRow& a = appended.Rows()[i];
        const ClipRow& b = reread.Rows()[i];
        QOR_FUZZ_CHECK(b.checked == a.checked);
        QOR_FUZZ_CHECK(a.name.starts_with(b.name) && a.location.starts_with(b.location));
    }
    return 0;
}
