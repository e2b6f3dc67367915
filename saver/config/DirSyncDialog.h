/*
 * Declares the directory synchronisation dialog, whose three fields DoDataExchange moves to and
 * from its controls.
 */
#pragma once

#include "saver/config/Dialog.h"
#include "saver/resources/dialogs/ControlIds.h"

namespace qor {

// The folders that the outside synchronisation program keeps alike.
class CDirSyncDialog final : public CDialog {
public:
    static constexpr int kDialogId = IDD_DIRSYNC;

    explicit CDirSyncDialog(CConfigContext& context);

    void DoDataExchange(CDataExchange& dx) override;
    void OnCommand(int id, platform::Notify code) override;

    std::string m_strLocalDir;
    std::string m_strRemoteDir;
    // Exchanged with a check box; a nonzero value checks it.
    int32_t m_bNoDelete = 0;

private:
    void SelectFolder(const char* title, std::string& field, int editId);
};

} // namespace qor
