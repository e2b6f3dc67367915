#pragma once

#include "saver/config/PropertyPage.h"
#include "saver/resources/dialogs/ControlIds.h"

namespace qor {

// The marquee: whether it shows and moves, its font and colours, and what it carries.
class CTickerPropPage final : public CPropertyPage {
public:
    static constexpr int kDialogId = IDD_MARQUEE;

    explicit CTickerPropPage(CConfigContext& context);

    void OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
    void OnCommand(int id, platform::Notify code) override;
    void RefreshFromSettings() override;

    int32_t m_nLanguage = -1;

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
