#pragma once

#include "saver/config/Dialog.h"
#include "saver/resources/dialogs/ControlIds.h"

namespace qor {

// Sets or changes the configuration password: the current one (when one is set), the new one
// and its confirmation.
class CSetChangePassword final : public CDialog {
public:
    static constexpr int kDialogId = IDD_SET_PASSWORD;

    // `storedPassword`: the stored form of the password that is set, empty when none is.
    CSetChangePassword(CConfigContext& context, std::string storedPassword);

    void OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
    void OnOK() override;

    std::string m_strCurrent;
    std::string m_strNew;
    std::string m_strConfirm;

private:
    std::string m_strStored;
};

} // namespace qor
