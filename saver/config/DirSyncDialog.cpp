#include "saver/config/DirSyncDialog.h"

namespace qor {

CDirSyncDialog::CDirSyncDialog(CConfigContext& context)
    : CDialog(context, kDialogId)
{
}

void CDirSyncDialog::DoDataExchange(CDataExchange& dx)
{
    dx.Text(1000, m_strLocalDir);
    dx.Text(1001, m_strRemoteDir);
    dx.Check(1191, m_bNoDelete);
}

void CDirSyncDialog::OnCommand(int id, platform::Notify code)
{
    if (code == platform::Notify::Clicked && id == 1194)
        SelectFolder("Select the local directory", m_strLocalDir, 1000);
    else if (code == platform::Notify::Clicked && id == 1195)
        SelectFolder("Select the remote directory/network drive", m_strRemoteDir, 1001);
    else
        CDialog::OnCommand(id, code);
}

void CDirSyncDialog::SelectFolder(const char* title, std::string& field, int editId)
{
    std::optional<std::string> folder = m_context.m_dialogs.ChooseFolder(title);
    if (!folder)
        return;
    std::string chosen = *folder;
    if (chosen.size() > 1 && (chosen.back() == '\\' || chosen.back() == '/'))
        chosen.pop_back();
    field = chosen;
    m_controls.SetText(editId, chosen);
}

} // namespace qor
