#include "saver/config/PropertyPage.h"

#include "saver/config/MainDialog.h"

namespace qor {

CPropertyPage::CPropertyPage(CConfigContext& context, int templateId)
    : CDialog(context, templateId)
    , m_templateId(templateId)
{
}

void CPropertyPage::SettingsToPage(const CSettingsRecord& settings)
{
    for (const SettingInfo& info : AllSettings()) {
        if (OnThisPage(info))
            info.Copy(settings, m_values);
    }
}

void CPropertyPage::PageToSettings(CSettingsRecord& settings) const
{
    for (const SettingInfo& info : AllSettings()) {
        if (OnThisPage(info))
            info.Copy(m_values, settings);
    }
}

void CPropertyPage::ExchangeSettings(CDataExchange& dx)
{
    for (const SettingInfo& info : AllSettings()) {
        if (OnThisPage(info))
            dx.Setting(info, m_values);
    }
}

void CPropertyPage::Create()
{
    if (m_bCreated)
        return;
    m_bCreated = true;
    OnInitDialog();
}

void CPropertyPage::SetModified(bool modified)
{
    if (m_bModified == modified)
        return;
    m_bModified = modified;
    if (m_pSheet)
        m_pSheet->PageModifiedChanged();
}

} // namespace qor
