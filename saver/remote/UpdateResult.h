#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

class CRegistryStore;
struct CSettingsRecord;

// Outcomes of a remote update, recorded as text in LastUpdateResult.
enum UpdateResultCode : int32_t {
    kUpdateApplied = 0,         // "Success - Updated"
    kUpdateLocalList = 1,       // "Success - Local List"
    kUpdateBadCRC = 2,          // "Error - Bad CRC"
    kUpdateNoChange = 3,        // "Success - No Change"
    kUpdateLocalFileError = 4,  // "Error opening local file"
    kUpdateConnectError = 5,    // "Error connecting to remote site"
    kUpdateNotConfig = 6,       // "Error not a config file"
    kUpdateNoChangeOnServer = 7, // "Success - No Change on server"
    kUpdateConfigNotFound = 8,  // "Error - Config file not found"
    kUpdateRemoteList = 9,      // "Success - Remote List"
    kUpdateUnknownError = 10,   // "Error - Unknown Internet error"
    kUpdateNotSaved = 11,       // "Error - Settings not saved": the settings key refused the write
};

// The text of a code; empty outside 0 to 11.
std::string_view UpdateResultText(int code);

// True for the codes after which the settings hold what the address offers.
bool IsUpdateSuccess(int code);

// Records "<local time> - <local date> - <text>" as LastUpdateResult, in the record and at the
// record's settings location.
void WriteLastUpdateResult(CSettingsRecord& record, CRegistryStore& store, int code);

// "Update overdue", or the time of the next update as "<local time> - <local date>".
std::string NextUpdateText(const CSettingsRecord& record, const CRegistryStore& store, int32_t days, int32_t hours);

// What a fetched or read text is, by its first characters.
enum class UpdateContent { Html, List, Config, Other };
UpdateContent ClassifyUpdateText(std::string_view text);

// Whether an address names a web address rather than a file (its first four characters, exact).
bool IsWebAddress(std::string_view address);

// Applies a configuration text to the record and saves it when it was applied; returns the code
// to record: kUpdateApplied, kUpdateBadCRC (nothing changed), kUpdateNoChange, or kUpdateNotSaved
// when the settings key refused the write.
int ApplyConfigAndSave(CSettingsRecord& record, CRegistryStore& store, std::string_view text);

// Stores a received display list as ClipList and saves the settings; the code to record is
// `listCode`, or kUpdateNotSaved when the settings key refused the write.
int ApplyListAndSave(CSettingsRecord& record, CRegistryStore& store, std::string_view text, int listCode);

// Notes now as the time of the last successful update, at the record's location.
void NoteSuccessfulUpdate(const CSettingsRecord& record, CRegistryStore& store);

// "<local time> - <local date>" in the C library's current locale (strftime "%X - %x").
std::string FormatLocalTimeAndDate(int64_t time);

} // namespace qor
