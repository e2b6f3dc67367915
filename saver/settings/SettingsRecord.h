#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qor {

class CRegistryStore;

// Every stored option of the screen saver, one field per registry value. Numbers are taken as
// they are stored: the controls that edit them enforce their ranges, not the loader.
struct CSettingsRecord {
    CSettingsRecord();

    // Access and location
    int32_t m_bMakeSettingsCommon = 0;
    int32_t m_bOnlyAdminCanConfigure = 0;
    int32_t m_bRequirePassword = 0;
    int32_t m_bNoLockedDialog = 0;
    std::string m_strSetPassword;

    // Display list and cycle
    std::string m_strClipList; // the default list, set by the constructor
    std::string m_strCurrentIndex;
    int32_t m_nChange = 1;
    int32_t m_nChangeTime = 15;
    int32_t m_bCheckRefresh = 1;
    int32_t m_nEditHours = 0;
    int32_t m_nEditMinutes = 1;
    int32_t m_nEditSeconds = 0;
    std::string m_strLastSaveListDir;
    std::string m_strImageLastDir;

    // Placement and input
    int32_t m_nDefaultSize = 0;
    int32_t m_nMovement = 2;
    int32_t m_nFloatSpeed = 100;
    int32_t m_nRandomSpeed = 30;
    int32_t m_bImageShrink = 1;
    int32_t m_bImageStretch = 0;
    int32_t m_bUseOneMonitor = 0;
    int32_t m_bIgnoreMouse = 0;
    int32_t m_bEnableIPP = 0;
    int32_t m_bDispCustErrorMsg = 1;
    std::string m_strErrorPageLocation;
    int32_t m_bResume = 1;

    // Page scrolling
    int32_t m_nScrollStep = 1;
    int32_t m_bEnableAutoScroll = 1;
    int32_t m_nEditScrollSpeed = 100;
    int32_t m_nAtBottom = 1;

    // Marquee
    int32_t m_bShowTicker = 1;
    int32_t m_bUseMovement = 0;
    int32_t m_nTickerSpeed = 5;
    int32_t m_bShowDate = 1;
    int32_t m_nDateFormat = 0;
    int32_t m_nDateLanguage = 0;
    int32_t m_bShowTime = 1;
    int32_t m_nTimeFormat = 0;
    int32_t m_bShowFileName = 1;
    int32_t m_bShowLocation = 0;
    int32_t m_bShowElapsedTime = 0;
    int32_t m_bShowGetRight = 0;
    int32_t m_bShowPersonalMessage = 0;
    std::string m_strPersonalMessage = "Hit Spacebar to view this page";
    int32_t m_bShowRemoteMessage = 0;
    std::string m_strRemoteMessage;
    std::string m_strLastRemoteMessage;
    int32_t m_nFontColor = 0x0000FFFF;
    int32_t m_nBackColor = 0;
    int32_t m_nHeight = -24;
    int32_t m_nWeight = 400;
    uint8_t m_nItalic = 255;
    uint8_t m_nUnderline = 0;
    uint8_t m_nPitchAndFamily = 34;
    uint8_t m_nCharSet = 1;
    std::string m_strFaceName = "Arial"; // at most kFaceNameMax characters

    // Password provider
    int32_t m_nPwdProvider = 0;

    // Remote update
    int32_t m_bEnableRemoteUpdate = 0;
    std::string m_strRemoteUpdateURL;
    int32_t m_nEditRemoteUpdateDays = 1;
    int32_t m_nEditRemoteUpdateHours = 0;
    int32_t m_bNoCRCCheck = 1;
    int32_t m_bEnableDirSync = 0;
    std::string m_strDirSyncLocalDir;
    std::string m_strDirSyncRemoteDir;
    int32_t m_bDirSyncNoDelete = 0;
    std::string m_strLastUpdateResult = "No data";

    // Display engine
    int32_t m_nRSCount = 2000;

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

// One stored value of the record, in the order of the settings tables.
struct SettingInfo {
    enum class Kind { Dword, Byte, Text };

    std::string_view name;
    Kind kind;
    int32_t CSettingsRecord::* dword = nullptr;
    uint8_t CSettingsRecord::* byte = nullptr;
    std::string CSettingsRecord::* text = nullptr;
    bool savedWithRecord = true; // false for the values SaveSettings leaves alone

    // The value as text: DWORDs in signed decimal.
    std::string Format(const CSettingsRecord& record) const;
    // The value the record holds when the registry has none.
    std::string FormatDefault() const;
};

std::span<const SettingInfo> AllSettings();
const SettingInfo* FindSetting(std::string_view name);

} // namespace qor
