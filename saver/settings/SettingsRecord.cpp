/*
 * Builds the table of every stored setting from Settings.def and uses it to load, save, format and
 * copy the fields of a CSettingsRecord. Each QOR_SETTING line becomes a SettingInfo through the
 * Row overload chosen by its member pointer's type. That choice fixes the row's kind and which
 * single member pointer it holds. LoadSettings first reads MakeSettingsCommon, whose value
 * together with PassedTextSID picks the location for one snapshot read of every other value.
 * SaveSettings mirrors this with one batched write. Missing values come from a single lazily built
 * default record, which FormatDefault also reads.
 */
#include "saver/settings/SettingsRecord.h"

#include "platform/ProgramFiles.h"
#include "saver/settings/RegistryStore.h"

#include <algorithm>
#include <array>

namespace qor {

namespace {

using R = CSettingsRecord;
using Kind = SettingInfo::Kind;

// The vocabulary of Settings.def.
constexpr bool Saved = true, Kept = false;

// Where a setting stands in a remote configuration file. InFile(n) is written at position n and
// may be set by a received file. ReadFromFile may be set but is never written (position 0).
// NotInFile is neither.
struct FilePlace {
    int position;
    bool read;
};
constexpr FilePlace InFile(int position) { return { position, true }; }
constexpr FilePlace ReadFromFile { 0, true };
constexpr FilePlace NotInFile { 0, false };

// AnyValue has Kind::Any and refuses nothing. Signed and Unsigned take 32-bit signed bounds, so
// Settings.def limits are narrowed to int32_t before SettingAccepts widens them to int64_t.
const SettingAccepts AnyValue;
SettingAccepts Signed(int32_t low, int32_t high) { return SettingAccepts::Signed(low, high); }
SettingAccepts Unsigned(int32_t low, int32_t high) { return SettingAccepts::Unsigned(low, high); }
SettingAccepts MaxChars(size_t count) { return SettingAccepts::Text(count); }

using Control = SettingControl::Kind;
// NoPage is page 0 with Kind::None. OnPage names a page but gives the setting no control of its
// own. The other helpers fill the control kind and its id, and Radio also fills its button count.
const SettingControl NoPage;
SettingControl OnPage(int page) { return { page }; }
SettingControl Check(int page, int id) { return { page, Control::Check, id }; }
SettingControl Edit(int page, int id) { return { page, Control::Edit, id }; }
SettingControl Combo(int page, int id) { return { page, Control::Combo, id }; }
SettingControl Radio(int page, int firstId, int count) { return { page, Control::Radio, firstId, count }; }
SettingControl Validated(int page, int id) { return { page, Control::Validated, id }; }
SettingControl Secret(int page, int id) { return { page, Control::Secret, id }; }

// The member pointer's type alone selects this overload, so a row's kind always agrees with its
// field's type. Exactly one of dword, byte or text is non-null, and Format, Copy, LoadSettings and
// SaveSettings switch on kind to use it.
SettingInfo Row(std::string_view name, int32_t R::* member, bool saved, FilePlace file, SettingAccepts accepts, SettingControl control)
{
    return { name, Kind::Dword, member, nullptr, nullptr, saved, file.position, file.read, accepts, control };
}

SettingInfo Row(std::string_view name, uint8_t R::* member, bool saved, FilePlace file, SettingAccepts accepts, SettingControl control)
{
    return { name, Kind::Byte, nullptr, member, nullptr, saved, file.position, file.read, accepts, control };
}

SettingInfo Row(std::string_view name, std::string R::* member, bool saved, FilePlace file, SettingAccepts accepts, SettingControl control)
{
    return { name, Kind::Text, nullptr, nullptr, member, saved, file.position, file.read, accepts, control };
}

// Each QOR_SETTING line expands to one Row call with its name stringized, so the table keeps
// Settings.def's order. The type and defaultValue arguments are unused here; the header uses them
// to declare the fields.
const std::array kSettings = std::to_array<SettingInfo>({
#define QOR_SETTING(type, name, member, defaultValue, save, file, accepts, control) \
    Row(#name, &R::member, save, file, accepts, control),
#include "saver/settings/Settings.def"
#undef QOR_SETTING
});

// Handled apart from the table loops in both LoadSettings and SaveSettings, because its value
// chooses the location of all the others.
constexpr std::string_view kMakeSettingsCommon = "MakeSettingsCommon";

// A function-local static, built on the first call and shared by LoadSettings and FormatDefault,
// so both see the same defaults.
const CSettingsRecord& Defaults()
{
    static const CSettingsRecord defaults; // built once: its default list looks for the splash page
    return defaults;
}

} // namespace

std::span<const SettingInfo> AllSettings()
{
    return kSettings;
}

// ASCII case-insensitive lookup: a query "abc" finds a row named "ABC". Sizes are compared first,
// so std::equal never reads past info.name. Returns the first match, or null when no row matches.
const SettingInfo* FindSetting(std::string_view name)
{
    // Only A–Z are folded and no locale is consulted, so any other byte must match exactly.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    auto found = std::find_if(kSettings.begin(), kSettings.end(), [&](const SettingInfo& info) {
        return info.name.size() == name.size()
            && std::equal(name.begin(), name.end(), info.name.begin(),
                [&](char a, char b) { return lower(a) == lower(b); });
    });
    return found == kSettings.end() ? nullptr : &*found;
}

// Reads through the pointer that matches kind. A DWORD stored as 0xFFFFFFFF prints as "-1". A byte
// is cast to int so that it prints as a number from 0 to 255 rather than as a character.
std::string SettingInfo::Format(const CSettingsRecord& record) const
{
    switch (kind) {
    case Kind::Dword:
        return std::to_string(record.*dword);
    case Kind::Byte:
        return std::to_string(int(record.*byte));
    case Kind::Text:
        return record.*text;
    }
    // Reached only for a kind value outside the enum.
    return {};
}

std::string SettingInfo::FormatDefault() const
{
    return Format(Defaults());
}

CSettingsRecord::CSettingsRecord() = default;

void SettingInfo::Copy(const CSettingsRecord& from, CSettingsRecord& to) const
{
    switch (kind) {
    case Kind::Dword:
        to.*dword = from.*dword;
        break;
    case Kind::Byte:
        to.*byte = from.*byte;
        break;
    case Kind::Text:
        to.*text = from.*text;
        break;
    }
}

// Returns the empty-list header followed by one '|'-separated entry. The entry's address falls
// back to about:blank when ProgramFilePath returns an empty path.
std::string CSettingsRecord::DefaultClipList()
{
    std::string splash = platform::ProgramFilePath("splash.html");
    std::string address = splash.empty() ? "about:blank" : platform::FileUrlFromPath(splash);
    return std::string(kEmptyClipList) + "<<0>>|Tavimo software|" + address + "|1|";
}

// The common flag must be read before the snapshot because it selects where the snapshot comes
// from. Every other value that is absent takes the default record's value.
bool CSettingsRecord::LoadSettings(const CRegistryStore& store)
{
    const CSettingsRecord& defaults = Defaults();
    m_bMakeSettingsCommon = store.GetProfileIntNew(true, kMakeSettingsCommon, defaults.m_bMakeSettingsCommon, "");
    bool common = m_bMakeSettingsCommon != 0;

    // One read of the key serves the whole record, however long the display list is.
    CRegistryStore::Snapshot values = store.ReadProfileSnapshot(common, PassedTextSID);
    for (const SettingInfo& info : kSettings) {
        if (info.name == kMakeSettingsCommon)
            continue;
        switch (info.kind) {
        case Kind::Dword:
            this->*info.dword = values.GetInt(info.name, defaults.*info.dword);
            break;
        case Kind::Byte:
            // Only the low byte is kept: a stored 300 loads as 44.
            this->*info.byte = uint8_t(values.GetInt(info.name, defaults.*info.byte));
            break;
        case Kind::Text:
            this->*info.text = values.GetString(info.name, defaults.*info.text);
            break;
        }
    }

    // Clips a longer name to the 31 characters that SaveSettings also writes.
    if (m_strFaceName.size() > kFaceNameMax)
        m_strFaceName.resize(kFaceNameMax);
    // For example, 1 day and 6 hours gives 30. Only a sum of exactly 0 is replaced, by 1.
    m_nUpdateIntervalHours = m_nEditRemoteUpdateDays * 24 + m_nEditRemoteUpdateHours;
    if (m_nUpdateIntervalHours == 0)
        m_nUpdateIntervalHours = 1;
    // A stored list that holds only the header, with no entries, loads as the default list holding
    // the splash entry.
    if (m_strClipList == kEmptyClipList)
        m_strClipList = defaults.m_strClipList;
    return true;
}

bool CSettingsRecord::SaveSettings(CRegistryStore& store) const
{
    // The flag is written on its own, ahead of the batch, so that the next LoadSettings can find
    // where the batch went.
    store.WriteProfileIntNew(true, kMakeSettingsCommon, m_bMakeSettingsCommon, "");
    bool common = m_bMakeSettingsCommon != 0;

    std::vector<platform::NamedRegValue> values;
    for (const SettingInfo& info : kSettings) {
        // Skips the flag, because it is already written, and any row marked savedWithRecord false.
        if (info.name == kMakeSettingsCommon || !info.savedWithRecord)
            continue;
        switch (info.kind) {
        case Kind::Dword:
            // The cast keeps the bit pattern: -1 is written as 0xFFFFFFFF and Format reads it back
            // as "-1".
            values.push_back({ std::string(info.name), platform::MakeDwordValue(uint32_t(this->*info.dword)) });
            break;
        case Kind::Byte:
            values.push_back({ std::string(info.name), platform::MakeDwordValue(this->*info.byte) });
            break;
        case Kind::Text: {
            // The face name lives in a 32-character buffer: only its first 31 characters exist.
            std::string_view text = this->*info.text;
            // The face name is recognised by comparing member pointers, not by its stored name.
            if (info.text == &CSettingsRecord::m_strFaceName && text.size() > kFaceNameMax)
                text = text.substr(0, kFaceNameMax);
            values.push_back({ std::string(info.name), platform::MakeStringValue(text) });
            break;
        }
        }
    }
    // One replacement of the key writes the whole record; a refused write keeps the old values.
    return store.WriteProfileValues(common, values, PassedTextSID);
}

} // namespace qor
