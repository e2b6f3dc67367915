#pragma once

#include <string>
#include <string_view>

namespace qor {

class CRegistryStore;
struct CSettingsRecord;

// Writes the settings record as a remote configuration file and applies a received one to it.
//
// The file is one line: "QOR-CFG-400-START|", then NAME|VALUE| per setting (numbers in unsigned
// decimal of their 32-bit pattern; ClipList as ClipList|LENGTH|TEXT| because the list text holds
// "|" itself), then "QOR-CFG-400-END|" and the CRC-32 of the body in decimal followed by "|".
class CRemoteRegistry {
public:
    enum ApplyResult {
        kApplied = 0,
        kBadChecksum = 1, // nothing applied
        kSameAsLast = 2,  // applied; the file is the one applied last time
    };

    static constexpr std::string_view kStartMarker = "QOR-CFG-400-START";
    static constexpr std::string_view kEndMarker = "QOR-CFG-400-END";
    static constexpr std::string_view kLastRemoteCRC = "LastRemoteCRC";

    CRemoteRegistry(CSettingsRecord& record, CRegistryStore& store);

    // The file text for the record as it stands.
    std::string BuildConfigText() const;
    // Writes BuildConfigText to a new file at `path` (replacing one that exists) and returns the
    // text; empty when the file could not be written, or when a text setting holds a "|" (nothing
    // escapes it: every reader would take the settings after it for others).
    std::string WriteConfigFile(const std::string& path) const;
    // The first text setting, ClipList aside, that holds a "|" and so cannot travel; empty when
    // every one can.
    std::string_view UnwritableSetting() const;

    // Applies a received file's text to the record in memory and stores its checksum as
    // LastRemoteCRC; the caller saves the record. `skipChecksum` is NoCRCCheck as it stood before
    // the call: with it set the checksum is neither checked nor compared with the last one.
    // A ClipList whose length runs past the end of the text, or is not a number, is not applied,
    // so that a damaged file never costs the user the stored list.
    int ApplyConfigText(bool skipChecksum, std::string_view text);

private:
    CSettingsRecord& m_record;
    CRegistryStore& m_store;
};

} // namespace qor
