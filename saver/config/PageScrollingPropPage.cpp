#include "saver/config/PageScrollingPropPage.h"

#include "saver/settings/SettingsRecord.h"

namespace qor {

namespace {

constexpr int kStepEdit = 1173, kStepSpin = 1172, kAutoScroll = 1041, kSpeedSlider = 1176, kSpeedEdit = 1177;
constexpr int kBottomCombo = 1003;
constexpr int kAutoControls[] = { 1178, kSpeedSlider, kSpeedEdit, 1180, 1181, 1179, kBottomCombo };


} // namespace

CPageScrollingPropPage::CPageScrollingPropPage(CConfigContext& context)
    : CPropertyPage(context, kDialogId)
{
}

void CPageScrollingPropPage::DoDataExchange(CDataExchange& dx)
{
    ExchangeSettings(dx);
}

void CPageScrollingPropPage::OnInitDialog()
{
    m_controls.SetItems(kBottomCombo, { "return to top", "reverse direction" });
    UpdateData(false);
    UpdateControls();
    m_controls.SetRange(kSpeedSlider, 1, 100);
    m_controls.SetTickFrequency(kSpeedSlider, 25);
    m_controls.SetRange(kStepSpin, 1, 500);
    m_bOpened = true;
}

void CPageScrollingPropPage::UpdateControls()
{
    m_controls.SetPosition(kSpeedSlider, m_values.m_nEditScrollSpeed);
    m_controls.SetText(kSpeedEdit, std::to_string(m_controls.Position(kSpeedSlider)));
    for (int id : kAutoControls)
        m_controls.Enable(id, m_values.m_bEnableAutoScroll != 0);
}

void CPageScrollingPropPage::OnCommand(int id, platform::Notify code)
{
    using platform::Notify;
    if (id == kAutoScroll && code == Notify::Clicked) {
        SetModified();
        UpdateData(true);
        UpdateControls();
    } else if (id == kSpeedEdit && code == Notify::Changed) {
        // The slider keeps the typed number within its range; the edit keeps what was typed.
        m_controls.SetPosition(kSpeedSlider, ReadSignedNumber(m_controls.Text(kSpeedEdit)));
        m_values.m_nEditScrollSpeed = m_controls.Position(kSpeedSlider);
        SetModified();
    } else if (id == kSpeedSlider && code == Notify::Scroll) {
        m_controls.SetText(kSpeedEdit, std::to_string(m_controls.Position(kSpeedSlider)));
        m_values.m_nEditScrollSpeed = m_controls.Position(kSpeedSlider);
        SetModified();
        UpdateData(true);
    } else if (id == kBottomCombo && code == Notify::SelChange) {
        SetModified();
        UpdateData(true);
    } else if (id == kStepEdit && code == Notify::Changed && m_bOpened) {
        SetModified();
        UpdateData(true);
    }
}

void CPageScrollingPropPage::RefreshFromSettings()
{
    if (!IsCreated())
        return;
    UpdateData(false);
    UpdateControls();
}

} // namespace qor
