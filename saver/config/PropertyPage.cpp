/*
 * Gives every configuration tab its link to the settings table. Each SettingInfo whose control
 * sits on this page's template is copied to and from the working record and exchanged with its
 * control. Every command first passes through SettingEdits, installed as the controls' sink in the
 * constructor. It marks the page modified when the command is the change notice of one of those
 * settings, then forwards the command to the page's own OnCommand. Create runs OnInitDialog once,
 * and SetModified tells the sheet only when the flag really changes.
 */
#include "saver/config/PropertyPage.h"

#include "saver/config/MainDialog.h"

namespace qor {

CPropertyPage::CPropertyPage(CConfigContext& context, int templateId)
    : CDialog(context, templateId)
    , m_templateId(templateId)
{
    m_controls.SetCommandSink(&m_settingEdits);
}

void CPropertyPage::SettingEdits::OnCommand(int id, platform::Notify code)
{
    if (m_page.SettingEditedBy(id, code))
        m_page.SetModified();
    m_page.OnCommand(id, code);
}

const SettingInfo* CPropertyPage::SettingEditedBy(int id, platform::Notify code) const
{
    using Kind = SettingControl::Kind;
    using platform::Notify;
    for (const SettingInfo& info : AllSettings()) {
        const SettingControl& control = info.control;
        // A setting owns control.count consecutive ids starting at control.id, so a radio group of
        // 3 at id 100 answers to 100, 101 and 102.
        if (!OnThisPage(info) || id < control.id || id >= control.id + control.count)
            continue;
        switch (control.kind) {
        case Kind::Check:
        case Kind::Radio:
            // The first setting whose id range matches decides: a wrong notice for it returns null
            // without looking further.
            return code == Notify::Clicked ? &info : nullptr;
        case Kind::Combo:
            return code == Notify::SelChange ? &info : nullptr;
        case Kind::Edit:
        case Kind::Validated:
        case Kind::Secret:
            return code == Notify::Changed ? &info : nullptr;
        case Kind::None:
            break;
        }
    }
    return nullptr;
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
