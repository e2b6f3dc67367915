/*
 * Runs the page that replaces the settings while configuration is blocked. OnInitDialog picks the
 * mode from the context's facts and shows only the controls of that mode. The rights group offers
 * an elevated restart through the sheet. The password group sends its Enter button to OnEnter,
 * which encodes the typed text and compares it with the stored configuration password. A match
 * hands control back to the sheet; a mismatch warns, clears the edit and returns focus to it for
 * another try.
 */
#include "saver/config/OnlyAdminPropPage.h"

#include "saver/config/MainDialog.h"
#include "saver/settings/SettingsRecord.h"

namespace qor {

namespace {

constexpr int kRightsControls[] = { IDC_BLOCKED_RIGHTS, IDC_BLOCKED_ELEVATE_HINT, IDC_BLOCKED_RUN_AS_ADMIN, IDC_BLOCKED_ELEVATE };
constexpr int kPasswordControls[] = { IDC_BLOCKED_PASSWORD_HINT, COnlyAdminPropPage::kPasswordEdit, IDC_BLOCKED_ENTER };

} // namespace

COnlyAdminPropPage::COnlyAdminPropPage(CConfigContext& context)
    : CPropertyPage(context, kDialogId)
{
}

void COnlyAdminPropPage::DoDataExchange(CDataExchange& dx)
{
    dx.Text(kPasswordEdit, m_strPassword);
}

void COnlyAdminPropPage::OnInitDialog()
{
    UpdateData(false);
    const CConfigFacts& facts = m_context.m_facts;
    // Rights take precedence: when both facts are set the mode is 1. With neither fact set it is
    // 0, and both control groups below stay hidden.
    m_nMode = facts.m_bBlockedForRights ? 1 : facts.m_bBlockedByPassword ? 2 : 0;
    // The shield marks the elevation button where the system has one (major version above 5).
    bool shield = m_nMode == 1 && facts.m_nWindowsMajorVersion > 5;
    m_controls.SetShield(IDC_BLOCKED_RUN_AS_ADMIN, shield);
    for (int id : kRightsControls)
        m_controls.Show(id, m_nMode == 1);
    for (int id : kPasswordControls)
        m_controls.Show(id, m_nMode == 2);
    if (m_nMode == 2)
        m_controls.SetFocus(kPasswordEdit);
}

void COnlyAdminPropPage::OnCommand(int id, platform::Notify code)
{
    if (code != platform::Notify::Clicked)
        return;
    if (id == IDC_BLOCKED_ENTER)
        OnEnter();
    else if (id == IDC_BLOCKED_RUN_AS_ADMIN && m_pSheet)
        m_pSheet->RunElevated("Page1");
}

void COnlyAdminPropPage::OnEnter()
{
    UpdateData(true);
    // The stored form of no password is empty, whatever the encoding makes of other texts.
    std::string typed = m_strPassword.empty() ? std::string() : m_context.m_services.EncodeConfigPassword(m_strPassword);
    // The comparison is between stored forms, so the typed text is never compared with the record
    // directly.
    if (typed == Settings().m_strSetPassword) {
        if (m_pSheet)
            m_pSheet->BlockedPageAccepted();
        return;
    }
    m_context.m_dialogs.MessageBox(
        "The password is incorrect.  Please retype the password.  Letters in passwords must be typed using the correct case.",
        "Qorvane", platform::MessageIcon::None);
    // Both the field and the control are cleared, so the next UpdateData(true) cannot bring back
    // the rejected text.
    m_strPassword.clear();
    m_controls.SetText(kPasswordEdit, "");
    m_controls.SetFocus(kPasswordEdit);
}

} // namespace qor
