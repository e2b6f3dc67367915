#pragma once

#include "saver/config/PropertyPage.h"
#include "saver/resources/dialogs/ControlIds.h"

namespace qor {

// Which password provider checks the screen saver password (the Windows 95/98/Me family only).
// The choice goes into the settings record at once, not through the sheet's copies.
class CPwdProvider final : public CPropertyPage {
public:
    static constexpr int kDialogId = IDD_PASSWORD;

    explicit CPwdProvider(CConfigContext& context);

    void OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
    void OnCommand(int id, platform::Notify code) override;

    int32_t m_nPwdProvider = 0;
};

} // namespace qor
