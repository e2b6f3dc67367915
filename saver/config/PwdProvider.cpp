/*
 * Shows the password provider list. Whenever the selection changes, it writes the chosen index
 * straight into the shared settings record and marks the page modified.
 */
#include "saver/config/PwdProvider.h"

#include "saver/settings/SettingsRecord.h"

namespace qor {

CPwdProvider::CPwdProvider(CConfigContext& context)
    : CPropertyPage(context, kDialogId)
{
}

void CPwdProvider::DoDataExchange(CDataExchange& dx)
{
    dx.ComboIndex(IDC_PASSWORD_PROVIDER, m_nPwdProvider);
}

void CPwdProvider::OnInitDialog()
{
    m_controls.SetItems(IDC_PASSWORD_PROVIDER, { "Windows Screen Saver", "Microsoft Networking", "Novell Netware Servers" });
    UpdateData(false);
    // The field is overwritten from the settings record after the exchange, so the record's value
    // is what the list shows.
    m_nPwdProvider = Settings().m_nPwdProvider;
    m_controls.SetSelection(IDC_PASSWORD_PROVIDER, m_nPwdProvider);
}

void CPwdProvider::OnCommand(int id, platform::Notify code)
{
    if (id != IDC_PASSWORD_PROVIDER || code != platform::Notify::SelChange)
        return;
    SetModified();
    UpdateData(true);
    Settings().m_nPwdProvider = m_nPwdProvider;
}

} // namespace qor
