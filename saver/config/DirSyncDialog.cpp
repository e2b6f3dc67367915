/*
 * Edits the two synchronisation folders and the no-delete flag. The browse buttons fill both the
 * field and its edit, and all other commands go to CDialog for OK and Cancel.
 */
#include "saver/config/DirSyncDialog.h"

namespace qor {

CDirSyncDialog::CDirSyncDialog(CConfigContext& context)
    : CDialog(context, kDialogId)
{
}

void CDirSyncDialog::DoDataExchange(CDataExchange& dx)
{
    dx.Text(IDC_SYNC_LOCAL_DIR, m_strLocalDir);
    dx.Text(IDC_SYNC_REMOTE_DIR, m_strRemoteDir);
    dx.Check(IDC_SYNC_NO_DELETE, m_bNoDelete);
}

void CDirSyncDialog::OnCommand(int id, platform::Notify code)
{
    if (code == platform::Notify::Clicked && id == IDC_SYNC_LOCAL_SELECT)
        SelectFolder("Select the local directory", m_strLocalDir, IDC_SYNC_LOCAL_DIR);
    else if (code == platform::Notify::Clicked && id == IDC_SYNC_REMOTE_SELECT)
        SelectFolder("Select the remote directory/network drive", m_strRemoteDir, IDC_SYNC_REMOTE_DIR);
    else
        CDialog::OnCommand(id, code);
}

void CDirSyncDialog::SelectFolder(const char* title, std::string& field, int editId)
{
    std::optional<std::string> folder = m_context.m_dialogs.ChooseFolder(title);
    // A cancelled chooser leaves the field and the edit unchanged.
    if (!folder)
        return;
    std::string chosen = *folder;
    // One trailing slash or backslash is dropped unless it is the whole path: "D:\Sync\" becomes
    // "D:\Sync", while "\" stays.
    if (chosen.size() > 1 && (chosen.back() == '\\' || chosen.back() == '/'))
        chosen.pop_back();
    field = chosen;
    m_controls.SetText(editId, chosen);
}

} // namespace qor
