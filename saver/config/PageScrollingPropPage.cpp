/*
 * Runs the scrolling page, whose settings are exchanged through the shared table in
 * ExchangeSettings. The scroll speed is shown twice, in a slider and in an edit beside it. The
 * handlers keep the two controls and the working copy's m_nEditScrollSpeed in step, and the
 * slider's range decides the stored value. UpdateControls redraws the speed pair and enables the
 * automatic-scrolling group only while that box is checked. It runs when the page opens, after the
 * box is clicked and after the settings are read again.
 */
#include "saver/config/PageScrollingPropPage.h"

#include "saver/settings/SettingsRecord.h"

namespace qor {

namespace {

constexpr int kAutoControls[] = { IDC_SCROLL_SPEED_LABEL, IDC_SCROLL_SPEED_SLIDER, IDC_SCROLL_SPEED, IDC_SCROLL_SLOW_LABEL, IDC_SCROLL_FAST_LABEL, IDC_AT_BOTTOM_LABEL, IDC_AT_BOTTOM };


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
    // The list is filled before UpdateData(false) so that the stored selection index has items to
    // point to.
    m_controls.SetItems(IDC_AT_BOTTOM, { "return to top", "reverse direction" });
    UpdateData(false);
    UpdateControls();
    m_controls.SetRange(IDC_SCROLL_SPEED_SLIDER, 1, 100);
    m_controls.SetTickFrequency(IDC_SCROLL_SPEED_SLIDER, 25);
    m_controls.SetRange(IDC_SCROLL_STEP_SPIN, 1, 500);
    // Set last, so that change notices from the step edit raised while the dialog fills are not
    // taken as user edits by OnCommand.
    m_bOpened = true;
}

void CPageScrollingPropPage::UpdateControls()
{
    m_controls.SetPosition(IDC_SCROLL_SPEED_SLIDER, m_values.m_nEditScrollSpeed);
    m_controls.SetText(IDC_SCROLL_SPEED, std::to_string(m_controls.Position(IDC_SCROLL_SPEED_SLIDER)));
    for (int id : kAutoControls)
        m_controls.Enable(id, m_values.m_bEnableAutoScroll != 0);
}

void CPageScrollingPropPage::OnCommand(int id, platform::Notify code)
{
    using platform::Notify;
    if (id == IDC_AUTO_SCROLL && code == Notify::Clicked) {
        SetModified();
        UpdateData(true);
        UpdateControls();
    } else if (id == IDC_SCROLL_SPEED && code == Notify::Changed) {
        // The slider keeps the typed number within its range; the edit keeps what was typed.
        m_controls.SetPosition(IDC_SCROLL_SPEED_SLIDER, ReadSignedNumber(m_controls.Text(IDC_SCROLL_SPEED)));
        // The stored speed is read back from the slider. For example, typing 250 leaves the edit
        // showing 250 while the slider, and so m_nEditScrollSpeed, sits at 100.
        m_values.m_nEditScrollSpeed = m_controls.Position(IDC_SCROLL_SPEED_SLIDER);
        SetModified();
    } else if (id == IDC_SCROLL_SPEED_SLIDER && code == Notify::Scroll) {
        // Moving the slider rewrites the edit, which keeps the two showing the same number.
        m_controls.SetText(IDC_SCROLL_SPEED, std::to_string(m_controls.Position(IDC_SCROLL_SPEED_SLIDER)));
        m_values.m_nEditScrollSpeed = m_controls.Position(IDC_SCROLL_SPEED_SLIDER);
        SetModified();
        UpdateData(true);
    } else if (id == IDC_AT_BOTTOM && code == Notify::SelChange) {
        SetModified();
        UpdateData(true);
    } else if (id == IDC_SCROLL_STEP && code == Notify::Changed && m_bOpened) {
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
