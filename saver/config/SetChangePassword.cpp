/*
 * Collects the current, new and confirmed configuration passwords. It closes with OK only when the
 * typed current password encodes to the stored form (or none is stored), the new one is non-empty
 * and both new entries agree.
 */
#include "saver/config/SetChangePassword.h"

#include "saver/input/ConfigPassword.h"

namespace qor {

CSetChangePassword::CSetChangePassword(CConfigContext& context, std::string storedPassword)
    : CDialog(context, kDialogId)
    , m_strStored(std::move(storedPassword))
{
}

void CSetChangePassword::DoDataExchange(CDataExchange& dx)
{
    dx.Text(IDC_CURRENT_PASSWORD, m_strCurrent);
    // A longer password has no stored form: setting one would lock everybody out.
    dx.Text(IDC_NEW_PASSWORD, m_strNew, kConfigPasswordMax);
    dx.Text(IDC_CONFIRM_PASSWORD, m_strConfirm, kConfigPasswordMax);
}

void CSetChangePassword::OnInitDialog()
{
    UpdateData(false);
    // With no password stored there is nothing to check, so the current-password box is disabled
    // and focus starts in the new-password box.
    m_controls.Enable(IDC_CURRENT_PASSWORD, !m_strStored.empty());
    m_controls.SetFocus(m_strStored.empty() ? IDC_NEW_PASSWORD : IDC_CURRENT_PASSWORD);
}

void CSetChangePassword::OnOK()
{
    // A failed exchange leaves the dialog open with none of the checks below run.
    if (!UpdateData(true))
        return;
    platform::Dialogs& dialogs = m_context.m_dialogs;
    // The typed current password is encoded and compared with the stored form; an empty stored
    // form skips this check entirely.
    if (!m_strStored.empty() && m_context.m_services.EncodeConfigPassword(m_strCurrent) != m_strStored) {
        dialogs.MessageBox("The Current Password is incorrect.", "Error", platform::MessageIcon::Error);
        return;
    }
    if (m_strNew.empty()) {
        dialogs.MessageBox("Please enter a password.", "Error", platform::MessageIcon::Information);
        return;
    }
    if (m_strNew != m_strConfirm) {
        dialogs.MessageBox("The New Password and Confirmed Password do not match.", "Error", platform::MessageIcon::Error);
        return;
    }
    // Reached only after all three checks pass; each failure above shows its message and keeps the
    // dialog open.
    EndDialog(platform::IDOK);
}

} // namespace qor
