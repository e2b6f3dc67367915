/*
 * Turns update outcomes into stored text and decides what a fetched text is. Codes index
 * kResultTexts. WriteLastUpdateResult stamps that text with the local time and date.
 * NoteSuccessfulUpdate and NextUpdateText work from the last-success time kept by the registry
 * store. The apply helpers save the record and map the save's result onto a code.
 */
#include "saver/remote/UpdateResult.h"

#include "saver/remote/DownloadWorker.h"
#include "saver/remote/RemoteRegistry.h"
#include "saver/remote/UpdateFile.h"
#include "saver/settings/RegistryStore.h"
#include "saver/settings/SettingsRecord.h"

#include <array>
#include <ctime>

namespace qor {

// A local file and a download are held to the same byte limit, so changing one without the other
// stops the build.
static_assert(kMaxUpdateFileBytes == CDownloadWorker::kDefaultBufferBytes, "a file holds what a download would");

namespace {

// Indexed by UpdateResultCode, so the order must match the enum's values 0 to 11.
constexpr std::array<std::string_view, 12> kResultTexts = {
    "Success - Updated",
    "Success - Local List",
    "Error - Bad CRC",
    "Success - No Change",
    "Error opening local file",
    "Error connecting to remote site",
    "Error not a config file",
    "Success - No Change on server",
    "Error - Config file not found",
    "Success - Remote List",
    "Error - Unknown Internet error",
    "Error - Settings not saved",
};

} // namespace

std::string_view UpdateResultText(int code)
{
    if (code < 0 || code >= int(kResultTexts.size()))
        return {};
    return kResultTexts[size_t(code)];
}

bool IsUpdateSuccess(int code)
{
    return code == kUpdateApplied || code == kUpdateLocalList || code == kUpdateNoChange
        || code == kUpdateNoChangeOnServer || code == kUpdateRemoteList;
}

std::string FormatLocalTimeAndDate(int64_t time)
{
    std::time_t seconds = std::time_t(time);
    const std::tm* local = std::localtime(&seconds);
    if (!local)
        return {};
    // strftime returns 0 when the text does not fit in 256 bytes, and the result is then empty; a
    // null from localtime also gives an empty text.
    char buffer[256];
    // The locale's own date form is wanted, whatever digits of the year it shows.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-y2k"
#endif
    size_t length = std::strftime(buffer, sizeof buffer, "%X - %x", local);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    return std::string(buffer, length);
}

void WriteLastUpdateResult(CSettingsRecord& record, CRegistryStore& store, int code)
{
    std::string text = FormatLocalTimeAndDate(store.Clock().Now()) + " - ";
    // An out-of-range code adds nothing, which leaves the text ending in " - ".
    text += UpdateResultText(code);
    record.m_strLastUpdateResult = text;
    store.WriteProfileStringNew(record.m_bMakeSettingsCommon != 0, "LastUpdateResult", text, record.PassedTextSID);
}

std::string NextUpdateText(const CSettingsRecord& record, const CRegistryStore& store, int32_t days, int32_t hours)
{
    bool common = record.m_bMakeSettingsCommon != 0;
    int64_t last = store.ReadLastSuccessfulUpdate(common);
    if (store.IsUpdateDue(common, days * 24 + hours))
        return "Update overdue";
    // Computed in 64 bits: days 1 and hours 6 give last + 86400 + 21600, which is 108000 seconds
    // later.
    return FormatLocalTimeAndDate(last + int64_t(days) * 86400 + int64_t(hours) * 3600);
}

UpdateContent ClassifyUpdateText(std::string_view text)
{
    // The checks are case-sensitive prefixes taken in this order; an empty text is Other.
    if (text.starts_with("<!DOCTYPE"))
        return UpdateContent::Html;
    if (text.starts_with("QORSSL"))
        return UpdateContent::List;
    if (text.starts_with("QOR-CFG"))
        return UpdateContent::Config;
    return UpdateContent::Other;
}

bool IsWebAddress(std::string_view address)
{
    // Any address starting with these four letters counts as web, https included; every other text
    // is read as a file path.
    return address.starts_with("http");
}

int ApplyConfigAndSave(CSettingsRecord& record, CRegistryStore& store, std::string_view text)
{
    bool skipChecksum = record.m_bNoCRCCheck != 0;
    switch (CRemoteRegistry(record, store).ApplyConfigText(skipChecksum, text)) {
    // A bad checksum returns before any save; an unchanged configuration is still saved and
    // reported as no change.
    case CRemoteRegistry::kBadChecksum:
        return kUpdateBadCRC;
    case CRemoteRegistry::kSameAsLast:
        return record.SaveSettings(store) ? kUpdateNoChange : kUpdateNotSaved;
    default:
        return record.SaveSettings(store) ? kUpdateApplied : kUpdateNotSaved;
    }
}

int ApplyListAndSave(CSettingsRecord& record, CRegistryStore& store, std::string_view text, int listCode)
{
    record.m_strClipList = text;
    return record.SaveSettings(store) ? listCode : kUpdateNotSaved;
}

void NoteSuccessfulUpdate(const CSettingsRecord& record, CRegistryStore& store)
{
    store.WriteLastSuccessfulUpdate(record.m_bMakeSettingsCommon != 0, store.Clock().Now());
}

} // namespace qor
