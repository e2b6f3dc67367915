#include "saver/config/PwdProvider.h"

#include "saver/settings/SettingsRecord.h"

namespace qor {

CPwdProvider::CPwdProvider(CConfigContext& context)
    : CPropertyPage(context, kDialogId)
{
}

void CPwdProvider::DoDataExchange(CDataExchange& dx)
{
    dx.ComboIndex(1003, m_nPwdProvider);
}

void CPwdProvider::OnInitDialog()
{
    m_controls.SetItems(1003, { "Windows Screen Saver", "Microsoft Networking", "Novell Netware Servers" });
    UpdateData(false);
    m_nPwdProvider = Settings().m_nPwdProvider;
    m_controls.SetSelection(1003, m_nPwdProvider);
}

void CPwdProvider::OnCommand(int id, platform::Notify code)
{
    if (id != 1003 || code != platform::Notify::SelChange)
        return;
    SetModified();
    UpdateData(true);
    Settings().m_nPwdProvider = m_nPwdProvider;
}

} // namespace qor
