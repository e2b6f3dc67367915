#pragma once

#include "saver/config/Dialog.h"
#include "saver/resources/dialogs/ControlIds.h"

namespace qor {

// Enters or edits one display-list entry: a name (optional) and a location, with a file browser.
class CAddClipDialog final : public CDialog {
public:
    static constexpr int kDialogId = IDD_ADD_CLIP;

    explicit CAddClipDialog(CConfigContext& context);

    void DoDataExchange(CDataExchange& dx) override;
    void OnCommand(int id, platform::Notify code) override;

    std::string m_strName;
    std::string m_strLocation;

private:
    void Browse();
};

// Asks whether a loaded playlist is appended to the list or replaces it. Its Cancel answer is
// Replace, so Escape and the close box replace too.
class CAppendReplace final : public CDialog {
public:
    static constexpr int kDialogId = IDD_APPEND_REPLACE;

    explicit CAppendReplace(CConfigContext& context)
        : CDialog(context, kDialogId)
    {
    }
};

} // namespace qor
