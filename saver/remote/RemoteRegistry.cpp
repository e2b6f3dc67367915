/*
 * Turns the settings record into the remote configuration text and reads such text back into the
 * record. Export walks the settings that have a file position, in that order, writing each as name
 * and value fields, then wraps the body in start and end markers and its CRC-32. WriteConfigFile
 * refuses a record whose text settings would break the field split. Import peels the checksum and
 * markers off the text, checks the CRC, collects named values into a scratch ImportRecord whose
 * sentinels mark settings the text did not give, and copies only the given ones into the record.
 * It then stores the computed checksum under LastRemoteCRC, so the next import can tell a repeated
 * file.
 */
#include "saver/remote/RemoteRegistry.h"

#include "saver/remote/Crc32.h"
#include "saver/settings/RegistryStore.h"
#include "saver/settings/SettingsRecord.h"

#include "platform/Utf8Path.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <vector>

namespace qor {

namespace {

constexpr std::string_view kClipList = "ClipList";

// The settings a file carries, in file order.
const std::vector<const SettingInfo*>& WrittenSettings()
{
    // Built once on first use and reused. Settings with a file position of zero or less are never
    // written. Sorting by position fixes the order of the fields in the file, and the CRC depends
    // on that order.
    static const std::vector<const SettingInfo*> written = [] {
        std::vector<const SettingInfo*> settings;
        for (const SettingInfo& info : AllSettings()) {
            if (info.filePosition > 0)
                settings.push_back(&info);
        }
        std::sort(settings.begin(), settings.end(),
            [](const SettingInfo* a, const SettingInfo* b) { return a->filePosition < b->filePosition; });
        return settings;
    }();
    return written;
}

// What a file says about one setting. The two "not given" values are the file format's own: a
// file that carries exactly them leaves the setting alone.
constexpr uint32_t kNumberNotGiven = 99999;
constexpr std::string_view kTextNotGiven = "Not Set";

struct ImportField {
    const SettingInfo* info = nullptr;
    uint32_t number = kNumberNotGiven;
    std::string text { kTextNotGiven };
};

class ImportRecord {
public:
    // Holds one field per setting marked readFromFile, so a name in the file that is no such
    // setting finds no field. A name given twice keeps its last value.
    ImportRecord()
    {
        for (const SettingInfo& info : AllSettings()) {
            if (info.readFromFile)
                m_fields.push_back({ &info });
        }
    }

    // Names are matched exactly: a file's names are the program's own.
    ImportField* Find(std::string_view name)
    {
        for (ImportField& field : m_fields) {
            if (field.info->name == name)
                return &field;
        }
        return nullptr;
    }

    void ApplyTo(CSettingsRecord& record) const
    {
        for (const ImportField& field : m_fields) {
            switch (field.info->kind) {
            case SettingInfo::Kind::Dword:
                if (field.number != kNumberNotGiven)
                    record.*field.info->dword = static_cast<int32_t>(field.number);
                break;
            case SettingInfo::Kind::Byte:
                if (field.number != kNumberNotGiven)
                    record.*field.info->byte = static_cast<uint8_t>(field.number & 0xFF);
                break;
            case SettingInfo::Kind::Text:
                if (field.text != kTextNotGiven) {
                    std::string& target = record.*field.info->text;
                    target = field.text;
                    // Only the face name is cut, to kFaceNameMax characters; other text settings
                    // are taken at any length.
                    if (field.info->text == &CSettingsRecord::m_strFaceName
                        && target.size() > CSettingsRecord::kFaceNameMax)
                        target.resize(CSettingsRecord::kFaceNameMax);
                }
                break;
            }
        }
    }

private:
    std::vector<ImportField> m_fields;
};

// The text up to the next "|" (or the end); the rest starts after that "|".
std::string_view NextField(std::string_view& rest)
{
    // For "A|B|" the field is "A" and rest becomes "B|". With no "|" the whole rest is the field
    // and rest ends empty, so a loop over NextField always ends.
    size_t bar = rest.find('|');
    std::string_view field = rest.substr(0, bar);
    rest.remove_prefix(bar == std::string_view::npos ? rest.size() : bar + 1);
    return field;
}

// Drops the last character and splits off the field after the last remaining "|"; the text
// keeps that "|".
std::string_view SplitLastField(std::string_view& text)
{
    // The dropped character is the trailing "|". For example, "S|body|E|123|" yields "123" and
    // leaves "S|body|E|", and a second call yields "E" and leaves "S|body|". An empty text stays
    // empty and yields an empty field.
    if (!text.empty())
        text.remove_suffix(1);
    size_t bar = text.rfind('|');
    if (bar == std::string_view::npos) {
        std::string_view field = text;
        text = {};
        return field;
    }
    std::string_view field = text.substr(bar + 1);
    text = text.substr(0, bar + 1);
    return field;
}

// Leading blanks, an optional sign, digits; anything after them is ignored. Keeps the low 32
// bits, so "4294967272" and "-24" read the same.
struct ParsedNumber {
    uint32_t value = 0;
    bool hasDigits = false;
    bool negative = false;
};

ParsedNumber ReadNumber(std::string_view text)
{
    size_t at = 0;
    // Skips spaces and the characters tab through carriage return.
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
        ++at;
    ParsedNumber parsed;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        parsed.negative = text[at++] == '-';
    uint64_t value = 0; // wraps like the low bits of the true number
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + uint64_t(text[at] - '0');
        // Set only once a digit is read, so "", "+" or "x5" give hasDigits false with value 0.
        parsed.hasDigits = true;
    }
    // Negating in 64 bits gives the two's complement, so "-1" yields 4294967295, the pattern
    // BuildConfigText writes for -1.
    if (parsed.negative)
        value = 0 - value;
    parsed.value = static_cast<uint32_t>(value);
    return parsed;
}

void AppendField(std::string& text, std::string_view field)
{
    text.append(field);
    text.push_back('|');
}

} // namespace

CRemoteRegistry::CRemoteRegistry(CSettingsRecord& record, CRegistryStore& store)
    : m_record(record)
    , m_store(store)
{
}

std::string CRemoteRegistry::BuildConfigText() const
{
    std::string body;
    body.reserve(m_record.m_strClipList.size() + 4096);
    for (const SettingInfo* info : WrittenSettings()) {
        std::string_view name = info->name;
        AppendField(body, name);
        switch (info->kind) {
        case SettingInfo::Kind::Dword:
            // The cast writes a negative value as its unsigned pattern: -1 becomes 4294967295.
            AppendField(body, std::to_string(static_cast<uint32_t>(m_record.*info->dword)));
            break;
        case SettingInfo::Kind::Byte:
            AppendField(body, std::to_string(unsigned(m_record.*info->byte)));
            break;
        case SettingInfo::Kind::Text:
            // The list may itself hold "|", so its byte length goes first and tells the reader
            // where the list ends.
            if (name == kClipList)
                AppendField(body, std::to_string(m_record.m_strClipList.size()));
            AppendField(body, m_record.*info->text);
            break;
        }
    }
    std::string text;
    text.reserve(body.size() + 64);
    // The markers lie outside the body. The CRC covers only the body, from the first setting name
    // through the "|" after the last value.
    AppendField(text, kStartMarker);
    text += body;
    AppendField(text, kEndMarker);
    AppendField(text, std::to_string(Crc32(body)));
    return text;
}

std::string_view CRemoteRegistry::UnwritableSetting() const
{
    for (const SettingInfo* info : WrittenSettings()) {
        std::string_view name = info->name;
        if (info->kind == SettingInfo::Kind::Text && name != kClipList
            && (m_record.*info->text).find('|') != std::string::npos)
            return name;
    }
    return {};
}

std::string CRemoteRegistry::WriteConfigFile(const std::string& path) const
{
    // Checked before the file is opened, so a record that cannot travel never truncates an
    // existing file.
    if (!UnwritableSetting().empty())
        return {};
    std::string text = BuildConfigText();
    std::ofstream file(platform::PathFromUtf8(path), std::ios::binary | std::ios::trunc);
    if (!file)
        return {};
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing before the last check means a failure while flushing the buffered text also returns
    // empty.
    file.close();
    if (!file)
        return {};
    return text;
}

int CRemoteRegistry::ApplyConfigText(bool skipChecksum, std::string_view text)
{
    std::string_view body = text;
    // The checksum and end marker come off the end first, because the list text may hold "|", so
    // the fields cannot be counted from the front. The first field is then dropped without
    // checking that it is the start marker.
    std::string_view checksumField = SplitLastField(body);
    SplitLastField(body); // the end marker
    NextField(body);      // the start marker

    // Computed even when skipChecksum is set, because this value is stored as LastRemoteCRC. It is
    // compared as decimal text, so a file field with leading zeros or blanks fails.
    std::string checksum = std::to_string(Crc32(body));
    if (!skipChecksum && checksum != checksumField)
        return kBadChecksum;

    ImportRecord import;
    while (!body.empty()) {
        std::string_view name = NextField(body);
        ImportField* field = import.Find(name);
        if (!field) {
            // The unknown name's single value field is skipped with it.
            NextField(body);
            continue;
        }
        if (field->info->kind == SettingInfo::Kind::Text) {
            if (name != kClipList) {
                field->text = NextField(body);
                continue;
            }
            ParsedNumber length = ReadNumber(NextField(body));
            // A length that is no length, or that runs past the end, leaves the list alone.
            if (!length.hasDigits || length.negative || length.value > body.size())
                continue;
            // For body "5|a|b|c|Next|..." the list is "a|b|c". Six characters, the list and its
            // "|", are then removed, leaving "Next|...". The min keeps a list that ends exactly at
            // the end of the body from running past it.
            field->text = body.substr(0, length.value);
            body.remove_prefix(std::min<size_t>(body.size(), size_t(length.value) + 1));
            continue;
        }
        // Numbers are not range-checked here; a value of exactly 99999 reads as not given.
        field->number = ReadNumber(NextField(body)).value;
    }
    import.ApplyTo(m_record);

    // Read after ApplyTo, so a file that changes MakeSettingsCommon has its checksum stored where
    // the new setting points.
    bool common = m_record.m_bMakeSettingsCommon != 0;
    std::string previous = m_store.GetProfileStringNew(common, kLastRemoteCRC, "", m_record.PassedTextSID);
    m_store.WriteProfileStringNew(common, kLastRemoteCRC, checksum, m_record.PassedTextSID);
    // When the checksum was checked, checksumField equals checksum here, so this compares this
    // file with the one stored last time. The settings are applied either way.
    if (!skipChecksum && checksumField == previous)
        return kSameAsLast;
    return kApplied;
}

} // namespace qor
