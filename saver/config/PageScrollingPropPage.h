#pragma once

#include "saver/config/PropertyPage.h"
#include "saver/resources/dialogs/ControlIds.h"

namespace qor {

// How pages longer than the screen scroll: step, automatic scrolling, its speed, the bottom.
class CPageScrollingPropPage final : public CPropertyPage {
public:
    static constexpr int kDialogId = IDD_PAGE_SCROLLING;

    explicit CPageScrollingPropPage(CConfigContext& context);

    void OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
    void OnCommand(int id, platform::Notify code) override;
    void RefreshFromSettings() override;


private:
    void UpdateControls();
};

} // namespace qor
