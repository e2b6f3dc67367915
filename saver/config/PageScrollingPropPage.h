#pragma once

#include "saver/config/PropertyPage.h"

namespace qor {

// How pages longer than the screen scroll: step, automatic scrolling, its speed, the bottom.
class CPageScrollingPropPage final : public CPropertyPage {
public:
    static constexpr int kDialogId = 106;

    explicit CPageScrollingPropPage(CConfigContext& context);

    void OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
    void OnCommand(int id, platform::Notify code) override;
    void SettingsToPage(const CSettingsRecord& settings) override;
    void PageToSettings(CSettingsRecord& settings) const override;
    void RefreshFromSettings() override;

    int32_t m_nScrollStep = 1;
    int32_t m_bEnableAutoScroll = 0;
    int32_t m_nEditScrollSpeed = 100;
    int32_t m_nAtBottom = 0;

private:
    void UpdateControls();
};

} // namespace qor
