#pragma once

#include "saver/config/Dialog.h"
#include "saver/resources/dialogs/ControlIds.h"

namespace qor {

// Asks for one web address; the caller gives the caption, the prompt and the address to start from.
class CSelectRemoteURL final : public CDialog {
public:
    static constexpr int kDialogId = IDD_SELECT_REMOTE_URL;

    CSelectRemoteURL(CConfigContext& context, std::string caption, std::string prompt, std::string address);

    void OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;

    const platform::DialogTemplate& Layout() const override { return m_captioned; }

    std::string m_strURL;

private:
    platform::DialogTemplate m_captioned;
    std::string m_strPrompt;
};

} // namespace qor
