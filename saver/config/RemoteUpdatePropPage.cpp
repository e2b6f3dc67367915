/*
 * Runs the administrator page. Its settings go through the shared table, and UpdateControls
 * derives the state of the other controls from the working copy, the settings record and the
 * context's facts. Its handlers open the URL, password and directory-sync dialogs, keep the update
 * interval at one hour or more, write a remote configuration file and start Update Now. The last
 * two first save the whole sheet into the record and the store. Update Now finishes later through
 * a callback that holds only a weak reference to m_alive, which the destructor clears, so a
 * callback arriving after the page is gone does nothing.
 */
#include "saver/config/RemoteUpdatePropPage.h"

#include "saver/config/DirSyncDialog.h"
#include "saver/config/MainDialog.h"
#include "saver/config/SelectRemoteURL.h"
#include "saver/config/SetChangePassword.h"
#include "saver/settings/RegistryStore.h"
#include "saver/settings/SettingsRecord.h"


namespace qor {

namespace {

constexpr const char* kCommonText = "Make all settings common for all users on this computer";

constexpr int kRemoteControls[] = { IDC_REMOTE_URL_LABEL, IDC_REMOTE_URL, IDC_REMOTE_URL_SELECT, IDC_UPDATE_FREQUENCY, IDC_UPDATE_DAYS, IDC_UPDATE_DAYS_SPIN, IDC_UPDATE_DAYS_LABEL,
    IDC_UPDATE_HOURS, IDC_UPDATE_HOURS_SPIN, IDC_UPDATE_HOURS_LABEL, IDC_NEXT_UPDATE_LABEL, IDC_NEXT_UPDATE, IDC_LAST_UPDATE_LABEL, IDC_LAST_UPDATE, IDC_UPDATE_NOW, IDC_NO_CRC_CHECK, IDC_DIRSYNC };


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
    m_controls.SetRange(IDC_UPDATE_DAYS_SPIN, 0, 9999);
    m_controls.SetRange(IDC_UPDATE_HOURS_SPIN, 0, 23);
    if (m_context.m_facts.m_nWindowsMajorVersion > 5)
        m_controls.SetShield(IDC_RUN_AS_ADMIN, true);
    else
        m_controls.Show(IDC_ELEVATE, false);
    UpdateControls();
    m_bOpened = true;
}

void CRemoteUpdatePropPage::UpdateControls()
{
    m_controls.Enable(IDC_SET_PASSWORD, m_values.m_bRequirePassword != 0);
    // The caption follows the stored password, not the working copy: Set while none is stored,
    // Change once one is.
    m_controls.SetText(IDC_SET_PASSWORD, Settings().m_strSetPassword.empty() ? "Set &Password" : "Change &Password");

    bool remote = m_values.m_bEnableRemoteUpdate != 0;
    for (int id : kRemoteControls)
        m_controls.Enable(id, remote);
    // The sync settings button needs both remote update and directory sync to be on.
    m_controls.Enable(IDC_DIRSYNC_SETTINGS, remote && m_values.m_bEnableDirSync != 0);

    bool canWrite = m_context.m_facts.m_bCanUserWriteGlobal;
    // Without write access to the common settings, the box is greyed, its text gains an asterisk,
    // and the elevation controls are shown instead.
    m_controls.SetText(IDC_MAKE_COMMON, canWrite ? kCommonText : std::string(kCommonText) + "*");
    m_controls.Enable(IDC_MAKE_COMMON, canWrite);
    for (int id : { IDC_REQUIRES_ELEVATION, IDC_RUN_AS_ADMIN, IDC_ELEVATE })
        m_controls.Show(id, !canWrite);

    UpdateNextUpdateText();
    m_controls.SetText(IDC_LAST_UPDATE, Settings().m_strLastUpdateResult);
}

void CRemoteUpdatePropPage::UpdateNextUpdateText()
{
    bool common = Settings().m_bMakeSettingsCommon != 0;
    const CRegistryStore& store = m_context.m_store;
    // For example, 2 days and 5 hours give 2*24+5 = 53 hours, so the next update is the last
    // successful one plus 190800 seconds.
    int64_t interval = int64_t(m_values.m_nEditRemoteUpdateDays) * 24 + m_values.m_nEditRemoteUpdateHours;
    int64_t next = store.ReadLastSuccessfulUpdate(common) + interval * 3600;
    // When the store reports the interval as already passed, the text says so instead of showing a
    // time.
    m_controls.SetText(IDC_NEXT_UPDATE, store.IsUpdateDue(common, int32_t(interval)) ? "Update overdue"
                                                                             : m_context.m_services.FormatUpdateTime(next));
}

bool CRemoteUpdatePropPage::OnKillActive()
{
    // Requiring a password while no password is stored is refused: the page keeps focus until one
    // is set with Set Password.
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
    // These edits change only stored values. The next branch's boxes also decide which other
    // controls are enabled, so that branch redraws them too.
    if ((clicked && (id == IDC_MAKE_COMMON || id == IDC_ONLY_ADMIN || id == IDC_NO_CRC_CHECK)) || (id == IDC_REMOTE_URL && code == Notify::Changed)) {
        SetModified();
        UpdateData(true);
    } else if (clicked && (id == IDC_REQUIRE_PASSWORD || id == IDC_ENABLE_REMOTE || id == IDC_DIRSYNC)) {
        SetModified();
        UpdateData(true);
        UpdateControls();
    } else if ((id == IDC_UPDATE_DAYS || id == IDC_UPDATE_HOURS) && code == Notify::Changed) {
        OnFrequencyChanged();
    } else if (clicked && id == IDC_REMOTE_URL_SELECT) {
        SelectURL();
    } else if (clicked && id == IDC_SET_PASSWORD) {
        SetPassword();
    } else if (clicked && id == IDC_GENERATE_CONFIG) {
        GenerateConfigFile();
    } else if (clicked && id == IDC_UPDATE_NOW) {
        UpdateNow();
    } else if (clicked && id == IDC_RUN_AS_ADMIN) {
        if (m_pSheet)
            m_pSheet->RunElevated("Page3");
    } else if (clicked && id == IDC_DIRSYNC_SETTINGS) {
        SyncSettings();
    }
}

void CRemoteUpdatePropPage::OnFrequencyChanged()
{
    SetModified();
    // Change notices that arrive before OnInitDialog has finished only mark the page modified.
    if (!m_bOpened)
        return;
    // The raw texts are read first. The hours are forced to 1 only when both texts and both
    // exchanged values are zero: days 0 and hours 0 become hours 1, while days 1 and hours 0 stay
    // as they are.
    bool bothZero = ReadSignedNumber(m_controls.Text(IDC_UPDATE_DAYS)) == 0 && ReadSignedNumber(m_controls.Text(IDC_UPDATE_HOURS)) == 0;
    if (!UpdateData(true))
        return;
    // An interval of nothing would fetch on every check: the shortest interval is one hour.
    if (bothZero && m_values.m_nEditRemoteUpdateDays == 0 && m_values.m_nEditRemoteUpdateHours == 0) {
        m_values.m_nEditRemoteUpdateHours = 1;
        m_controls.SetText(IDC_UPDATE_HOURS, "1");
        UpdateData(true);
    }
    UpdateNextUpdateText();
}

void CRemoteUpdatePropPage::SelectURL()
{
    CSelectRemoteURL dialog(m_context, "Remote Qorvane list", "Please enter the URL of the remote Qorvane list:", m_values.m_strRemoteUpdateURL);
    if (dialog.DoModal() == platform::IDOK)
        m_controls.SetText(IDC_REMOTE_URL, dialog.m_strURL);
    // The working copy is read back from the URL edit whichever way the dialog closed.
    SetModified();
    UpdateData(true);
}

void CRemoteUpdatePropPage::SetPassword()
{
    CSetChangePassword dialog(m_context, Settings().m_strSetPassword);
    if (dialog.DoModal() != platform::IDOK)
        return;
    // The encoded form is kept, not the typed text. UpdateControls then switches the button
    // caption to Change.
    Settings().m_strSetPassword = m_context.m_services.EncodeConfigPassword(dialog.m_strNew);
    SetModified();
    UpdateControls();
}

void CRemoteUpdatePropPage::SaveSheet()
{
    if (!m_pSheet)
        return;
    // These four pages are marked unmodified because their values are about to be copied into the
    // record and saved to the store.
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
    // The folder is remembered in the record before SaveSheet stores it.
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
    // The address is taken from the edit as it stands, not from the working copy.
    CConfigServices::UpdateStart start = m_context.m_services.UpdateNow(m_controls.Text(IDC_REMOTE_URL), [alive] {
        if (auto page = alive.lock(); page && *page)
            (*page)->OnUpdateFinished();
    });
    // When the update was only recorded or did not start, the services keep no callback, so the
    // button is left enabled.
    if (start != CConfigServices::UpdateStart::Started)
        return;
    m_bUpdating = true;
    m_controls.SetText(IDC_UPDATE_NOW, "Updating...");
    m_controls.Enable(IDC_UPDATE_NOW, false);
}

void CRemoteUpdatePropPage::OnUpdateFinished()
{
    m_bUpdating = false;
    m_controls.SetText(IDC_UPDATE_NOW, "Update Now");
    m_controls.Enable(IDC_UPDATE_NOW, true);
}

void CRemoteUpdatePropPage::SyncSettings()
{
    CDirSyncDialog dialog(m_context);
    dialog.m_strLocalDir = m_values.m_strDirSyncLocalDir;
    dialog.m_strRemoteDir = m_values.m_strDirSyncRemoteDir;
    dialog.m_bNoDelete = m_values.m_bDirSyncNoDelete;
    // The sync dialog works on copies; only OK writes them back to the working copy and refreshes
    // the controls.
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
    // Before the window exists there are no controls to fill.
    if (!IsCreated())
        return;
    UpdateData(false);
    UpdateControls();
}

} // namespace qor
