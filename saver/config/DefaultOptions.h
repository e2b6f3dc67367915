#pragma once

#include "saver/config/PropertyPage.h"
#include "saver/resources/dialogs/ControlIds.h"

namespace qor {

// Placement and movement of pages and images, the custom error page, mouse handling, instant
// password protection, the single-monitor choice and whether pages keep their site data.
class CDefaultOptions final : public CPropertyPage {
public:
    static constexpr int kDialogId = IDD_DEFAULT_OPTIONS;

    explicit CDefaultOptions(CConfigContext& context);

    void OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
    void OnCommand(int id, platform::Notify code) override;
    void RefreshFromSettings() override;

    int m_nMonitors = 1;

private:
    void UpdateControls();
    // The speed of the chosen movement, which the slider and its edit show.
    int32_t* ChosenSpeed();
    void SelectErrorPage();
};

} // namespace qor
