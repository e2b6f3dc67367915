/*
 * Drives the display-list page. A CClipList holds the rows, built from the settings record's
 * ClipList text, and ShowRows copies them with their check states into the list control after
 * every change. OnCommand turns each button, list and field notification into a list edit followed
 * by AfterListChange, which marks the page modified when the list or the caller reports a change
 * and then redraws the rows and control states. Save stores the whole sheet into the settings
 * before writing a playlist file; Load reads one into the list, appending or replacing. m_bOpened
 * keeps field-change notifications from reading the controls back until OnInitDialog is done.
 */
#include "saver/config/ClipsPropPage.h"

#include "saver/config/AddClipDialog.h"
#include "saver/config/MainDialog.h"
#include "saver/displaylist/DisplayList.h"
#include "saver/displaylist/PlaylistFile.h"
#include "saver/settings/RegistryStore.h"
#include "saver/settings/SettingsRecord.h"

namespace qor {

namespace {


// Runs the entry dialog for the list's add and edit operations.
class AddClipRunner final : public EntryDialog {
public:
    explicit AddClipRunner(CConfigContext& context)
        : m_context(context)
    {
    }

    // On anything but OK the caller's name and location are left as they were and false is
    // returned.
    bool Run(std::string& name, std::string& location) override
    {
        CAddClipDialog dialog(m_context);
        dialog.m_strName = name;
        dialog.m_strLocation = location;
        if (dialog.DoModal() != platform::IDOK)
            return false;
        name = dialog.m_strName;
        location = dialog.m_strLocation;
        return true;
    }

private:
    CConfigContext& m_context;
};

// Unlisted icon kinds fall through to no icon, as None does.
platform::MessageIcon IconOf(UserMessage::Icon icon)
{
    switch (icon) {
    case UserMessage::Icon::Information: return platform::MessageIcon::Information;
    case UserMessage::Icon::Error: return platform::MessageIcon::Error;
    case UserMessage::Icon::None: break;
    }
    return platform::MessageIcon::None;
}


} // namespace

CClipsPropPage::CClipsPropPage(CConfigContext& context)
    : CPropertyPage(context, kDialogId)
    , m_list(context.m_settings, context.m_store)
{
}

void CClipsPropPage::DoDataExchange(CDataExchange& dx)
{
    ExchangeSettings(dx);
}

void CClipsPropPage::FillList()
{
    m_list.DeleteAllRows();
    m_list.FillFromText(Settings().m_strClipList);
    // Clearing the list's modified flag here means refilling from the saved text never marks the
    // page modified; the selection is restored from the current index key.
    m_list.TakeModified();
    m_list.SelectRow(EntryKeyNumber(Settings().m_strCurrentIndex));
    ShowRows();
}

void CClipsPropPage::OnInitDialog()
{
    UpdateData(false);
    FillList();
    // Change time is limited to 1..10000, refresh hours to 0..999, and minutes and seconds to
    // 0..59.
    m_controls.SetRange(IDC_CHANGE_TIME_SPIN, 1, 10000);
    m_controls.SetRange(IDC_REFRESH_HOURS_SPIN, 0, 999);
    m_controls.SetRange(IDC_REFRESH_MINUTES_SPIN, 0, 59);
    m_controls.SetRange(IDC_REFRESH_SECONDS_SPIN, 0, 59);
    m_controls.SetFocus(kList);
    UpdateControls();
    // Set last, so that change notifications raised while the fields are filled above are not read
    // back as edits.
    m_bOpened = true;
}

void CClipsPropPage::ShowRows()
{
    std::vector<std::vector<std::string>> rows;
    std::vector<int> checks;
    for (const ClipRow& row : m_list.Rows()) {
        rows.push_back({ row.name, row.location });
        checks.push_back(row.checked ? 1 : 0);
    }
    m_controls.SetRows(kList, std::move(rows), std::move(checks), m_list.Selected());
}

void CClipsPropPage::UpdateControls()
{
    bool noRefresh = Settings().RefreshDisabled();
    m_controls.SetCheck(IDC_NO_REFRESH, noRefresh ? 1 : 0);
    for (int id : { IDC_REFRESH_HOURS, IDC_REFRESH_MINUTES, IDC_REFRESH_SECONDS })
        m_controls.Enable(id, !noRefresh);
    bool selected = m_list.Selected() != CClipList::kNoRow;
    for (int id : { IDC_CLIP_MOVE_UP, IDC_CLIP_MOVE_DOWN, IDC_CLIP_REMOVE })
        m_controls.Enable(id, selected);
    // For example, 3 checked rows out of 5 show as "3 of 5 selected".
    m_controls.SetText(IDC_CLIP_COUNT, std::to_string(m_list.CountChecked()) + " of " + std::to_string(m_list.RowCount()) + " selected");
    for (int id : { IDC_CHANGE_TIME, IDC_CHANGE_TIME_SPIN, IDC_CHANGE_TIME_LABEL })
        m_controls.Enable(id, m_values.m_nChange == 1);
}

void CClipsPropPage::AfterListChange(bool changed)
{
    // TakeModified is evaluated first, so the list's flag is cleared on every call even when
    // changed is already true.
    if (m_list.TakeModified() || changed)
        SetModified();
    ShowRows();
    UpdateControls();
}

void CClipsPropPage::AddOrEdit(bool edit)
{
    AddClipRunner dialog(m_context);
    AfterListChange(m_list.AddOrEditEntry(edit, dialog));
}

void CClipsPropPage::OnCommand(int id, platform::Notify code)
{
    using platform::Notify;
    bool clicked = code == Notify::Clicked;
    if (clicked && id == IDC_CLIP_ADD) {
        AddOrEdit(false);
    } else if ((clicked && id == IDC_CLIP_EDIT) || (id == kList && code == Notify::DoubleClick)) {
        AddOrEdit(true);
    } else if (clicked && id == IDC_CLIP_REMOVE) {
        AfterListChange(m_list.RemoveSelected());
    } else if (clicked && id == IDC_CLIP_MOVE_UP) {
        AfterListChange(m_list.MoveSelectedUp());
    } else if (clicked && id == IDC_CLIP_MOVE_DOWN) {
        AfterListChange(m_list.MoveSelectedDown());
    } else if (clicked && (id == IDC_CHANGE_NEVER || id == IDC_CHANGE_AFTER || id == IDC_CHANGE_EACH_RUN)) {
        SetModified();
        // The radio choice is read into m_values first, because UpdateControls enables the
        // change-time fields from m_nChange.
        UpdateData(true);
        UpdateControls();
    } else if (code == Notify::Changed && (id == IDC_CHANGE_TIME || id == IDC_REFRESH_HOURS || id == IDC_REFRESH_MINUTES || id == IDC_REFRESH_SECONDS)) {
        SetModified();
        if (m_bOpened)
            UpdateData(true);
    } else if (clicked && id == IDC_NO_REFRESH) {
        Settings().m_bCheckRefresh = Settings().RefreshDisabled() ? 0 : 1;
        SetModified();
        UpdateControls();
    } else if (clicked && id == IDC_LIST_SAVE) {
        Save();
    } else if (clicked && id == IDC_LIST_LOAD) {
        Load();
    } else if (id == kList && code == Notify::SelChange) {
        m_list.OnRowSelected(m_controls.Selection(kList));
        AfterListChange(false);
    } else if (id == kList && code == Notify::RowChecked) {
        int row = m_controls.LastCheckedRow();
        // The new state of the toggled row is read from the control's check array at the row it
        // last reported.
        m_list.SetChecked(size_t(row), m_controls.State(kList).rowChecks[size_t(row)] != 0);
        AfterListChange(true);
    } else if (id == kList && code == Notify::FilesDropped) {
        m_list.AddDroppedFiles(m_controls.DroppedFiles());
        AfterListChange(true);
    }
}

void CClipsPropPage::Show(const std::vector<UserMessage>& messages)
{
    for (const UserMessage& message : messages)
        m_context.m_dialogs.MessageBox(message.text, message.title.empty() ? "Qorvane" : message.title, IconOf(message.icon));
}

void CClipsPropPage::Save()
{
    // ClipList must hold the list as shown before it is written out, even if the user cancels.
    SetModified(false);
    // Without a sheet, only the record's current values are saved.
    if (m_pSheet)
        m_pSheet->SheetToSettings(Settings());
    Settings().SaveSettings(m_context.m_store);

    platform::FileRequest request;
    request.save = true;
    request.title = "Save As";
    request.filters = { { std::string(kPlaylistFilter), std::string(kPlaylistPattern) } };
    request.defaultExtension = kPlaylistExtension;
    request.initialDirectory = Settings().m_strLastSaveListDir;
    std::optional<std::string> path = m_context.m_dialogs.ChooseFile(request);
    if (!path)
        return;
    // Save and Load share one remembered folder, updated only when a file was chosen.
    Settings().m_strLastSaveListDir = PlaylistFolder(*path);
    Show(SavePlaylist(*path, Settings()).messages);
}

void CClipsPropPage::Load()
{
    platform::FileRequest request;
    request.title = "Load";
    request.filters = { { std::string(kPlaylistFilter), std::string(kPlaylistPattern) } };
    request.initialDirectory = Settings().m_strLastSaveListDir;
    std::optional<std::string> path = m_context.m_dialogs.ChooseFile(request);
    if (!path)
        return;
    Settings().m_strLastSaveListDir = PlaylistFolder(*path);
    CAppendReplace question(m_context);
    // OK appends; any other result, Escape and the close box included, replaces.
    bool replace = question.DoModal() != platform::IDOK;
    Show(LoadPlaylist(*path, m_list, replace).messages);
    // Loading is not an edit of the page; the list shows what was loaded.
    m_list.TakeModified();
    ShowRows();
    UpdateControls();
}

void CClipsPropPage::RefreshFromSettings()
{
    // Before the page's window exists there are no controls to update; OnInitDialog fills them
    // when it opens.
    if (!IsCreated())
        return;
    UpdateData(false);
    FillList();
    UpdateControls();
}

} // namespace qor
