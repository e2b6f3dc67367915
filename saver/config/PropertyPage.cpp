#include "saver/config/PropertyPage.h"

#include "saver/config/MainDialog.h"

namespace qor {

CPropertyPage::CPropertyPage(CConfigContext& context, int templateId)
    : CDialog(context, templateId)
{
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
