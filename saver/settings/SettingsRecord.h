#pragma once

#include "saver/resources/dialogs/ControlIds.h"
#include "saver/settings/SettingAccepts.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qor {

class CRegistryStore;

// Every stored option of the screen saver, one field per registry value (Settings.def lists them).
// Numbers are taken as they are stored: the controls that edit them enforce their ranges, not the
// loader.
struct CSettingsRecord {
    CSettingsRecord();

#define QOR_SETTING(type, name, member, defaultValue, ...) type member = defaultValue;
#include "saver/settings/Settings.def"
#undef QOR_SETTING

    // Three stored names say the opposite of what they mean or name a product; the code reads these.
    bool BandStandsStill() const { return m_bUseMovement != 0; }    // UseMovement set: the band does not scroll
    bool RefreshDisabled() const { return m_bCheckRefresh != 0; }   // CheckRefresh set: "Do not refresh"
    bool ShowDownloadStatus() const { return m_bShowGetRight != 0; } // ShowGetRight: the download manager's state on the band

    // Derived and run-time fields, not stored as such.
    int32_t m_nUpdateIntervalHours = 24;
    std::string PassedTextSID; // non-empty: settings live in that user's hive
    std::string PassedUserName;

    static constexpr size_t kFaceNameMax = 31;
    static constexpr std::string_view kEmptyClipList = "QORSSL3.00|";

    // Reads every value from the location that MakeSettingsCommon (always read machine-wide) and
    // PassedTextSID select. Always succeeds: what cannot be read takes its default.
    bool LoadSettings(const CRegistryStore& store);
    // Writes every value but LastUpdateResult and RSCount in one replacement of the key; false
    // (and every old value kept) when the key refused it.
    bool SaveSettings(CRegistryStore& store) const;

    // The display list a fresh installation starts with: one checked entry, the splash page.
    static std::string DefaultClipList();
};

// Where the configuration sheet shows a setting.
struct SettingControl {
    enum class Kind {
        None,      // no control of its own (or on no page)
        Check,     // a check box: 0 or 1
        Edit,      // an edit holding the number or text, checked by the setting's accepts
        Combo,     // a drop-down list: the selected index
        Radio,     // `count` radio buttons with consecutive ids: the index of the checked one
        Validated, // an edit checked by the setting's accepts, whose value the page stores itself
        Secret,    // a password-style edit holding a text that is never shown, printed or traced
    };

    int page = 0; // the dialog id of the page whose working copy holds the value; 0: none
    Kind kind = Kind::None;
    int id = 0;
    int count = 1;
};

// One stored value of the record, in the order of Settings.def.
struct SettingInfo {
    enum class Kind { Dword, Byte, Text };

    std::string_view name;
    Kind kind;
    int32_t CSettingsRecord::* dword = nullptr;
    uint8_t CSettingsRecord::* byte = nullptr;
    std::string CSettingsRecord::* text = nullptr;
    bool savedWithRecord = true; // false for the values SaveSettings leaves alone
    int filePosition = 0;        // its place in a written remote configuration file, from 1; 0: not written
    bool readFromFile = false;   // a received remote configuration file may set it
    SettingAccepts accepts;
    SettingControl control;

    // A secret's value is never shown in the clear: not by a control, a listing or the trace.
    bool IsSecret() const { return control.kind == SettingControl::Kind::Secret; }
    // The value as text: DWORDs in signed decimal.
    std::string Format(const CSettingsRecord& record) const;
    // The value the record holds when the registry has none.
    std::string FormatDefault() const;
    // Copies this setting's value from one record to another.
    void Copy(const CSettingsRecord& from, CSettingsRecord& to) const;
};

std::span<const SettingInfo> AllSettings();
const SettingInfo* FindSetting(std::string_view name);

} // namespace qor
