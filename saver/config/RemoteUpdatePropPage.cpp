#include "saver/config/RemoteUpdatePropPage.h"

#include "saver/config/DirSyncDialog.h"
#include "saver/config/MainDialog.h"
#include "saver/config/SelectRemoteURL.h"
#include "saver/config/SetChangePassword.h"
#include "saver/settings/RegistryStore.h"
#include "saver/settings/SettingsRecord.h"


namespace qor {

namespace {

constexpr int kCommon = 1162, kOnlyAdmin = 1164, kRequirePassword = 1165, kSetPassword = 1166;
constexpr int kEnableRemote = 1146, kUrlLabel = 1147, kUrlEdit = 1000, kSelect = 1140;
constexpr int kDaysEdit = 1150, kDaysSpin = 1151, kDaysLabel = 1148, kHoursEdit = 1152, kHoursSpin = 1142, kHoursLabel = 1149;
constexpr int kFrequencyGroup = 1153, kNoCrc = 1191, kDirSync = 1192, kSyncSettings = 1193;
constexpr int kNextLabel = 1185, kNextText = 1182, kLastLabel = 1184, kLastText = 1183;
constexpr int kUpdateNow = 1188, kGenerate = 1163, kRunAsAdmin = 1195, kElevate = 1196, kRequiresElevation = 1197;
constexpr const char* kCommonText = "Make all settings common for all users on this computer";

constexpr int kRemoteControls[] = { kUrlLabel, kUrlEdit, kSelect, kFrequencyGroup, kDaysEdit, kDaysSpin, kDaysLabel,
    kHoursEdit, kHoursSpin, kHoursLabel, kNextLabel, kNextText, kLastLabel, kLastText, kUpdateNow, kNoCrc, kDirSync };


} // namespace

CRemoteUpdatePropPage::CRemoteUpdatePropPage(CConfigContext& context)
    : CPropertyPage(context, kDialogId)
    , m_alive(std::make_shared<CRemoteUpdatePropPage*>(this))
{
}

CRemoteUpdatePropPage::~CRemoteUpdatePropPage()
{
    *m_alive = nullptr;
}

void CRemoteUpdatePropPage::DoDataExchange(CDataExchange& dx)
{
    ExchangeSettings(dx);
}

void CRemoteUpdatePropPage::OnInitDialog()
{
    UpdateData(false);
    m_controls.SetRange(kDaysSpin, 0, 9999);
    m_controls.SetRange(kHoursSpin, 0, 23);
    if (m_context.m_facts.m_nWindowsMajorVersion > 5)
        m_controls.SetShield(kRunAsAdmin, true);
    else
        m_controls.Show(kElevate, false);
    UpdateControls();
    m_bOpened = true;
}

void CRemoteUpdatePropPage::UpdateControls()
{
    m_controls.Enable(kSetPassword, m_values.m_bRequirePassword != 0);
    m_controls.SetText(kSetPassword, Settings().m_strSetPassword.empty() ? "Set &Password" : "Change &Password");

    bool remote = m_values.m_bEnableRemoteUpdate != 0;
    for (int id : kRemoteControls)
        m_controls.Enable(id, remote);
    m_controls.Enable(kSyncSettings, remote && m_values.m_bEnableDirSync != 0);

    bool canWrite = m_context.m_facts.m_bCanUserWriteGlobal;
    m_controls.SetText(kCommon, canWrite ? kCommonText : std::string(kCommonText) + "*");
    m_controls.Enable(kCommon, canWrite);
    for (int id : { kRequiresElevation, kRunAsAdmin, kElevate })
        m_controls.Show(id, !canWrite);

    UpdateNextUpdateText();
    m_controls.SetText(kLastText, Settings().m_strLastUpdateResult);
}

void CRemoteUpdatePropPage::UpdateNextUpdateText()
{
    bool common = Settings().m_bMakeSettingsCommon != 0;
    const CRegistryStore& store = m_context.m_store;
    int64_t interval = int64_t(m_values.m_nEditRemoteUpdateDays) * 24 + m_values.m_nEditRemoteUpdateHours;
    int64_t next = store.ReadLastSuccessfulUpdate(common) + interval * 3600;
    m_controls.SetText(kNextText, store.IsUpdateDue(common, int32_t(interval)) ? "Update overdue"
                                                                             : m_context.m_services.FormatUpdateTime(next));
}

bool CRemoteUpdatePropPage::OnKillActive()
{
    if (m_values.m_bRequirePassword && Settings().m_strSetPassword.empty()) {
        m_context.m_dialogs.MessageBox("A password must be set to use this option.", "Error", platform::MessageIcon::Error);
        return false;
    }
    return CPropertyPage::OnKillActive();
}

void CRemoteUpdatePropPage::OnCommand(int id, platform::Notify code)
{
    using platform::Notify;
    bool clicked = code == Notify::Clicked;
    if ((clicked && (id == kCommon || id == kOnlyAdmin || id == kNoCrc)) || (id == kUrlEdit && code == Notify::Changed)) {
        SetModified();
        UpdateData(true);
    } else if (clicked && (id == kRequirePassword || id == kEnableRemote || id == kDirSync)) {
        SetModified();
        UpdateData(true);
        UpdateControls();
    } else if ((id == kDaysEdit || id == kHoursEdit) && code == Notify::Changed) {
        OnFrequencyChanged();
    } else if (clicked && id == kSelect) {
        SelectURL();
    } else if (clicked && id == kSetPassword) {
        SetPassword();
    } else if (clicked && id == kGenerate) {
        GenerateConfigFile();
    } else if (clicked && id == kUpdateNow) {
        UpdateNow();
    } else if (clicked && id == kRunAsAdmin) {
        if (m_pSheet)
            m_pSheet->RunElevated("Page3");
    } else if (clicked && id == kSyncSettings) {
        SyncSettings();
    }
}

void CRemoteUpdatePropPage::OnFrequencyChanged()
{
    SetModified();
    if (!m_bOpened)
        return;
    bool bothZero = ReadSignedNumber(m_controls.Text(kDaysEdit)) == 0 && ReadSignedNumber(m_controls.Text(kHoursEdit)) == 0;
    if (!UpdateData(true))
        return;
    // An interval of nothing would fetch on every check: the shortest interval is one hour.
    if (bothZero && m_values.m_nEditRemoteUpdateDays == 0 && m_values.m_nEditRemoteUpdateHours == 0) {
        m_values.m_nEditRemoteUpdateHours = 1;
        m_controls.SetText(kHoursEdit, "1");
        UpdateData(true);
    }
    UpdateNextUpdateText();
}

void CRemoteUpdatePropPage::SelectURL()
{
    CSelectRemoteURL dialog(m_context, "Remote Qorvane list", "Please enter the URL of the remote Qorvane list:", m_values.m_strRemoteUpdateURL);
    if (dialog.DoModal() == platform::IDOK)
        m_controls.SetText(kUrlEdit, dialog.m_strURL);
    SetModified();
    UpdateData(true);
}

void CRemoteUpdatePropPage::SetPassword()
{
    CSetChangePassword dialog(m_context, Settings().m_strSetPassword);
    if (dialog.DoModal() != platform::IDOK)
        return;
    Settings().m_strSetPassword = m_context.m_services.EncodeConfigPassword(dialog.m_strNew);
    SetModified();
    UpdateControls();
}

void CRemoteUpdatePropPage::SaveSheet()
{
    if (!m_pSheet)
        return;
    m_pSheet->MarkPagesUnmodified({ CMainDialog::PageKind::DisplayList, CMainDialog::PageKind::DefaultOptions,
        CMainDialog::PageKind::AdminOptions, CMainDialog::PageKind::Marquee });
    m_pSheet->SheetToSettings(Settings());
    Settings().SaveSettings(m_context.m_store);
}

void CRemoteUpdatePropPage::GenerateConfigFile()
{
    platform::FileRequest request;
    request.save = true;
    request.title = "Save As";
    request.filters = { { "QOR Remote Configuration File (*.txt)", "*.txt" } };
    request.defaultExtension = "txt";
    request.initialDirectory = Settings().m_strLastSaveListDir;
    std::optional<std::string> path = m_context.m_dialogs.ChooseFile(request);
    if (!path) {
        m_context.m_dialogs.MessageBox("The configuration file was NOT SAVED!", "Qorvane", platform::MessageIcon::None);
        return;
    }
    Settings().m_strLastSaveListDir = FolderOfPath(*path);
    SaveSheet();
    bool written = m_context.m_services.WriteConfigFile(Settings(), *path);
    m_context.m_dialogs.MessageBox(written ? "The configuration file was saved." : "The configuration file was NOT SAVED!",
        "Qorvane", platform::MessageIcon::None);
}

void CRemoteUpdatePropPage::UpdateNow()
{
    SaveSheet();
    std::weak_ptr<CRemoteUpdatePropPage*> alive = m_alive;
    CConfigServices::UpdateStart start = m_context.m_services.UpdateNow(m_controls.Text(kUrlEdit), [alive] {
        if (auto page = alive.lock(); page && *page)
            (*page)->OnUpdateFinished();
    });
    if (start != CConfigServices::UpdateStart::Started)
        return;
    m_bUpdating = true;
    m_controls.SetText(kUpdateNow, "Updating...");
    m_controls.Enable(kUpdateNow, false);
}

void CRemoteUpdatePropPage::OnUpdateFinished()
{
    m_bUpdating = false;
    m_controls.SetText(kUpdateNow, "Update Now");
    m_controls.Enable(kUpdateNow, true);
}

void CRemoteUpdatePropPage::SyncSettings()
{
    CDirSyncDialog dialog(m_context);
    dialog.m_strLocalDir = m_values.m_strDirSyncLocalDir;
    dialog.m_strRemoteDir = m_values.m_strDirSyncRemoteDir;
    dialog.m_bNoDelete = m_values.m_bDirSyncNoDelete;
    if (dialog.DoModal() != platform::IDOK)
        return;
    m_values.m_strDirSyncLocalDir = dialog.m_strLocalDir;
    m_values.m_strDirSyncRemoteDir = dialog.m_strRemoteDir;
    m_values.m_bDirSyncNoDelete = dialog.m_bNoDelete;
    SetModified();
    UpdateData(true);
    UpdateControls();
}

void CRemoteUpdatePropPage::RefreshFromSettings()
{
    if (!IsCreated())
        return;
    UpdateData(false);
    UpdateControls();
}

} // namespace qor
