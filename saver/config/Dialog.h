#pragma once

#include "platform/Dialogs.h"
#include "saver/config/ConfigContext.h"
#include "saver/config/DataExchange.h"

namespace qor {

// A dialog of the configuration: its layout, its controls and the exchange between the controls
// and its fields. Modal dialogs run through the desktop's Dialogs service.
class CDialog : public platform::DialogLogic {
public:
    CDialog(CConfigContext& context, int templateId);

    const platform::DialogTemplate& Layout() const override { return m_layout; }
    platform::DialogControls& Controls() override { return m_controls; }
    void OnInitDialog() override { UpdateData(false); }
    int EndResult() const override { return m_nEndResult; }
    void OnCancel() override { EndDialog(platform::IDCANCEL); }
    void OnCommand(int id, platform::Notify code) override;

    // Validates and closes with IDOK.
    virtual void OnOK();
    virtual void DoDataExchange(CDataExchange&) { }

    // Fields to controls (false) or controls to fields (true). A failed validation shows its
    // message, puts the focus into the failing control and returns false.
    bool UpdateData(bool saveAndValidate);
    void EndDialog(int result) { m_nEndResult = result; }
    int DoModal();

protected:
    CConfigContext& m_context;
    const platform::DialogTemplate& m_layout;
    platform::DialogControls m_controls;
    int m_nEndResult = 0;
};

} // namespace qor
