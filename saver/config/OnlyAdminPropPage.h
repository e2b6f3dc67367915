#pragma once

#include "saver/config/PropertyPage.h"
#include "saver/resources/dialogs/ControlIds.h"

namespace qor {

// Shown instead of the settings pages while configuration is blocked: for lack of rights it
// offers to run elevated (mode 1); behind the configuration password it asks for it (mode 2).
class COnlyAdminPropPage final : public CPropertyPage {
public:
    static constexpr int kDialogId = IDD_BLOCKED;
    static constexpr int kPasswordEdit = IDC_BLOCKED_PASSWORD;

    explicit COnlyAdminPropPage(CConfigContext& context);

    void OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
    void OnCommand(int id, platform::Notify code) override;

    // Checks the typed password; the right one has the sheet show the settings pages.
    void OnEnter();

    int m_nMode = 0;
    std::string m_strPassword;
};

} // namespace qor
