#pragma once

#include "saver/config/PropertyPage.h"

namespace qor {

// The marquee: whether it shows and moves, its font and colours, and what it carries.
class CTickerPropPage final : public CPropertyPage {
public:
    static constexpr int kDialogId = 147;

    explicit CTickerPropPage(CConfigContext& context);

    void OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
    void OnCommand(int id, platform::Notify code) override;
    void SettingsToPage(const CSettingsRecord& settings) override;
    void PageToSettings(CSettingsRecord& settings) const override;
    void RefreshFromSettings() override;

    int32_t m_bShowTicker = 0;
    int32_t m_bUseMovement = 0;
    int32_t m_nTickerSpeed = 5;
    int32_t m_nFontColor = 0;
    int32_t m_bShowDate = 0;
    int32_t m_nDateFormat = 0;
    int32_t m_nLanguage = -1;
    int32_t m_bShowTime = 0;
    int32_t m_nTimeFormat = 0;
    int32_t m_bShowFileName = 0;
    int32_t m_bShowLocation = 0;
    int32_t m_bShowElapsedTime = 0;
    int32_t m_bShowGetRight = 0;
    int32_t m_bShowPersonalMessage = 0;
    std::string m_strPersonalMessage;
    int32_t m_bShowRemoteMessage = 0;
    std::string m_strRemoteMessage;

    static constexpr int kDateFormats = 9;
    static constexpr int kTimeFormats = 4;

private:
    void UpdateControls();
    void FillDateFormats();
    void FillTimeFormats();
    void PaintSwatches();
    void SelectFont();
    void ChooseColour(int32_t CSettingsRecord::* colour);
    void SelectURL();
};

} // namespace qor
