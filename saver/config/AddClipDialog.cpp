/*
 * Edits one display-list entry: data exchange moves the name and location between the controls and
 * the public fields, and Browse fills them from a file chooser.
 */
#include "saver/config/AddClipDialog.h"

#include "saver/displaylist/DisplayList.h"
#include "saver/settings/RegistryStore.h"
#include "saver/settings/SettingsRecord.h"

namespace qor {

namespace {


} // namespace

CAddClipDialog::CAddClipDialog(CConfigContext& context)
    : CDialog(context, kDialogId)
{
}

void CAddClipDialog::DoDataExchange(CDataExchange& dx)
{
    dx.Text(IDC_CLIP_NAME, m_strName);
    dx.Text(IDC_CLIP_LOCATION, m_strLocation);
}

void CAddClipDialog::OnCommand(int id, platform::Notify code)
{
    if (id == IDC_CLIP_BROWSE && code == platform::Notify::Clicked)
        Browse();
    else
        CDialog::OnCommand(id, code);
}

void CAddClipDialog::Browse()
{
    platform::FileRequest request;
    request.title = "Image Selection";
    request.filters = {
        { "Web Pages (*.htm;*.html)", "*.htm;*.html" },
        { "Image Files (*.bmp;*.jpg;*.jpeg;*.gif;*.png)", "*.bmp;*.jpg;*.jpeg;*.gif;*.png" },
        { "Office Files (*.doc;*.xls;*.ppt)", "*.doc;*.xls;*.ppt" },
        { "All Files (*.*)", "*.*" },
    };
    CSettingsRecord& settings = m_context.m_settings;
    request.initialDirectory = settings.m_strImageLastDir;
    std::optional<std::string> path = m_context.m_dialogs.ChooseFile(request);
    if (!path)
        return;
    // The chosen folder is written to the store at once, as common or per-user settings according
    // to m_bMakeSettingsCommon, so it is kept even if the dialog is cancelled.
    settings.m_strImageLastDir = FolderOfPath(*path);
    m_context.m_store.WriteProfileStringNew(settings.m_bMakeSettingsCommon != 0, "ImageLastDir", settings.m_strImageLastDir,
        settings.PassedTextSID);
    // A name the user already typed survives browsing; only an empty name takes the file's title.
    if (m_controls.Text(IDC_CLIP_NAME).empty())
        m_controls.SetText(IDC_CLIP_NAME, TitleFromPath(*path));
    m_controls.SetText(IDC_CLIP_LOCATION, *path);
}

} // namespace qor
