#include "saver/settings/SettingsRecord.h"

#include "platform/ProgramFiles.h"
#include "saver/settings/RegistryStore.h"

#include <algorithm>
#include <array>

namespace qor {

namespace {

using R = CSettingsRecord;
using Kind = SettingInfo::Kind;

// The order is the order in which `qorctl list` shows the values.
const std::array kSettings = std::to_array<SettingInfo>({
    { "MakeSettingsCommon", Kind::Dword, &R::m_bMakeSettingsCommon, nullptr, nullptr },
    { "OnlyAdminCanConfigure", Kind::Dword, &R::m_bOnlyAdminCanConfigure, nullptr, nullptr },
    { "RequirePassword", Kind::Dword, &R::m_bRequirePassword, nullptr, nullptr },
    { "NoLockedDialog", Kind::Dword, &R::m_bNoLockedDialog, nullptr, nullptr },
    { "SetPassword", Kind::Text, nullptr, nullptr, &R::m_strSetPassword },
    { "ClipList", Kind::Text, nullptr, nullptr, &R::m_strClipList },
    { "CurrentIndex", Kind::Text, nullptr, nullptr, &R::m_strCurrentIndex },
    { "Change", Kind::Dword, &R::m_nChange, nullptr, nullptr },
    { "ChangeTime", Kind::Dword, &R::m_nChangeTime, nullptr, nullptr },
    { "CheckRefresh", Kind::Dword, &R::m_bCheckRefresh, nullptr, nullptr },
    { "EditHours", Kind::Dword, &R::m_nEditHours, nullptr, nullptr },
    { "EditMinutes", Kind::Dword, &R::m_nEditMinutes, nullptr, nullptr },
    { "EditSeconds", Kind::Dword, &R::m_nEditSeconds, nullptr, nullptr },
    { "LastSaveListDir", Kind::Text, nullptr, nullptr, &R::m_strLastSaveListDir },
    { "ImageLastDir", Kind::Text, nullptr, nullptr, &R::m_strImageLastDir },
    { "DefaultSize", Kind::Dword, &R::m_nDefaultSize, nullptr, nullptr },
    { "Movement", Kind::Dword, &R::m_nMovement, nullptr, nullptr },
    { "FloatSpeed", Kind::Dword, &R::m_nFloatSpeed, nullptr, nullptr },
    { "RandomSpeed", Kind::Dword, &R::m_nRandomSpeed, nullptr, nullptr },
    { "ImageShrink", Kind::Dword, &R::m_bImageShrink, nullptr, nullptr },
    { "ImageStretch", Kind::Dword, &R::m_bImageStretch, nullptr, nullptr },
    { "UseOneMonitor", Kind::Dword, &R::m_bUseOneMonitor, nullptr, nullptr },
    { "IgnoreMouse", Kind::Dword, &R::m_bIgnoreMouse, nullptr, nullptr },
    { "EnableIPP", Kind::Dword, &R::m_bEnableIPP, nullptr, nullptr },
    { "DispCustErrorMsg", Kind::Dword, &R::m_bDispCustErrorMsg, nullptr, nullptr },
    { "ErrorPageLocation", Kind::Text, nullptr, nullptr, &R::m_strErrorPageLocation },
    { "Resume", Kind::Dword, &R::m_bResume, nullptr, nullptr },
    { "ScrollStep", Kind::Dword, &R::m_nScrollStep, nullptr, nullptr },
    { "EnableAutoScroll", Kind::Dword, &R::m_bEnableAutoScroll, nullptr, nullptr },
    { "EditScrollSpeed", Kind::Dword, &R::m_nEditScrollSpeed, nullptr, nullptr },
    { "AtBottom", Kind::Dword, &R::m_nAtBottom, nullptr, nullptr },
    { "ShowTicker", Kind::Dword, &R::m_bShowTicker, nullptr, nullptr },
    { "UseMovement", Kind::Dword, &R::m_bUseMovement, nullptr, nullptr },
    { "TickerSpeed", Kind::Dword, &R::m_nTickerSpeed, nullptr, nullptr },
    { "ShowDate", Kind::Dword, &R::m_bShowDate, nullptr, nullptr },
    { "DateFormat", Kind::Dword, &R::m_nDateFormat, nullptr, nullptr },
    { "DateLanguage", Kind::Dword, &R::m_nDateLanguage, nullptr, nullptr },
    { "ShowTime", Kind::Dword, &R::m_bShowTime, nullptr, nullptr },
    { "TimeFormat", Kind::Dword, &R::m_nTimeFormat, nullptr, nullptr },
    { "ShowFileName", Kind::Dword, &R::m_bShowFileName, nullptr, nullptr },
    { "ShowLocation", Kind::Dword, &R::m_bShowLocation, nullptr, nullptr },
    { "ShowElapsedTime", Kind::Dword, &R::m_bShowElapsedTime, nullptr, nullptr },
    { "ShowGetRight", Kind::Dword, &R::m_bShowGetRight, nullptr, nullptr },
    { "ShowPersonalMessage", Kind::Dword, &R::m_bShowPersonalMessage, nullptr, nullptr },
    { "PersonalMessage", Kind::Text, nullptr, nullptr, &R::m_strPersonalMessage },
    { "ShowRemoteMessage", Kind::Dword, &R::m_bShowRemoteMessage, nullptr, nullptr },
    { "RemoteMessage", Kind::Text, nullptr, nullptr, &R::m_strRemoteMessage },
    { "LastRemoteMessage", Kind::Text, nullptr, nullptr, &R::m_strLastRemoteMessage },
    { "FontColor", Kind::Dword, &R::m_nFontColor, nullptr, nullptr },
    { "BackColor", Kind::Dword, &R::m_nBackColor, nullptr, nullptr },
    { "Height", Kind::Dword, &R::m_nHeight, nullptr, nullptr },
    { "Weight", Kind::Dword, &R::m_nWeight, nullptr, nullptr },
    { "Italic", Kind::Byte, nullptr, &R::m_nItalic, nullptr },
    { "Underline", Kind::Byte, nullptr, &R::m_nUnderline, nullptr },
    { "PitchAndFamily", Kind::Byte, nullptr, &R::m_nPitchAndFamily, nullptr },
    { "CharSet", Kind::Byte, nullptr, &R::m_nCharSet, nullptr },
    { "FaceName", Kind::Text, nullptr, nullptr, &R::m_strFaceName },
    { "PwdProvider", Kind::Dword, &R::m_nPwdProvider, nullptr, nullptr },
    { "EnableRemoteUpdate", Kind::Dword, &R::m_bEnableRemoteUpdate, nullptr, nullptr },
    { "RemoteUpdateURL", Kind::Text, nullptr, nullptr, &R::m_strRemoteUpdateURL },
    { "EditRemoteUpdateDays", Kind::Dword, &R::m_nEditRemoteUpdateDays, nullptr, nullptr },
    { "EditRemoteUpdateHours", Kind::Dword, &R::m_nEditRemoteUpdateHours, nullptr, nullptr },
    { "NoCRCCheck", Kind::Dword, &R::m_bNoCRCCheck, nullptr, nullptr },
    { "EnableDirSync", Kind::Dword, &R::m_bEnableDirSync, nullptr, nullptr },
    { "DirSyncLocalDir", Kind::Text, nullptr, nullptr, &R::m_strDirSyncLocalDir },
    { "DirSyncRemoteDir", Kind::Text, nullptr, nullptr, &R::m_strDirSyncRemoteDir },
    { "DirSyncNoDelete", Kind::Dword, &R::m_bDirSyncNoDelete, nullptr, nullptr },
    { "LastUpdateResult", Kind::Text, nullptr, nullptr, &R::m_strLastUpdateResult, false },
    { "RSCount", Kind::Dword, &R::m_nRSCount, nullptr, nullptr, false },
});

constexpr std::string_view kMakeSettingsCommon = "MakeSettingsCommon";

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

const SettingInfo* FindSetting(std::string_view name)
{
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    auto found = std::find_if(kSettings.begin(), kSettings.end(), [&](const SettingInfo& info) {
        return info.name.size() == name.size()
            && std::equal(name.begin(), name.end(), info.name.begin(),
                [&](char a, char b) { return lower(a) == lower(b); });
    });
    return found == kSettings.end() ? nullptr : &*found;
}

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
    return {};
}

std::string SettingInfo::FormatDefault() const
{
    return Format(Defaults());
}

CSettingsRecord::CSettingsRecord()
    : m_strClipList(DefaultClipList())
{
}

std::string CSettingsRecord::DefaultClipList()
{
    std::string splash = platform::ProgramFilePath("splash.html");
    std::string address = splash.empty() ? "about:blank" : platform::FileUrlFromPath(splash);
    return std::string(kEmptyClipList) + "<<0>>|Tavimo software|" + address + "|1|";
}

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
            this->*info.byte = uint8_t(values.GetInt(info.name, defaults.*info.byte));
            break;
        case Kind::Text:
            this->*info.text = values.GetString(info.name, defaults.*info.text);
            break;
        }
    }

    if (m_strFaceName.size() > kFaceNameMax)
        m_strFaceName.resize(kFaceNameMax);
    m_nUpdateIntervalHours = m_nEditRemoteUpdateDays * 24 + m_nEditRemoteUpdateHours;
    if (m_nUpdateIntervalHours == 0)
        m_nUpdateIntervalHours = 1;
    if (m_strClipList == kEmptyClipList)
        m_strClipList = defaults.m_strClipList;
    return true;
}

bool CSettingsRecord::SaveSettings(CRegistryStore& store) const
{
    store.WriteProfileIntNew(true, kMakeSettingsCommon, m_bMakeSettingsCommon, "");
    bool common = m_bMakeSettingsCommon != 0;

    std::vector<platform::NamedRegValue> values;
    for (const SettingInfo& info : kSettings) {
        if (info.name == kMakeSettingsCommon || !info.savedWithRecord)
            continue;
        switch (info.kind) {
        case Kind::Dword:
            values.push_back({ std::string(info.name), platform::MakeDwordValue(uint32_t(this->*info.dword)) });
            break;
        case Kind::Byte:
            values.push_back({ std::string(info.name), platform::MakeDwordValue(this->*info.byte) });
            break;
        case Kind::Text: {
            // The face name lives in a 32-character buffer: only its first 31 characters exist.
            std::string_view text = this->*info.text;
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
