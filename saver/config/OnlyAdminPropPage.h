#pragma once

#include "saver/config/PropertyPage.h"

namespace qor {

// Shown instead of the settings pages while configuration is blocked: for lack of rights it
// offers to run elevated (mode 1); behind the configuration password it asks for it (mode 2).
class COnlyAdminPropPage final : public CPropertyPage {
public:
    static constexpr int kDialogId = 178;
    static constexpr int kPasswordEdit = 1000;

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
