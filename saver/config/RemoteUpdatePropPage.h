#pragma once

#include "saver/config/PropertyPage.h"
#include "saver/resources/dialogs/ControlIds.h"

#include <memory>

namespace qor {

// What an administrator sets up: where settings are kept, who may configure, and remote update
// with its immediate "Update Now" and the generation of a remote configuration file.
class CRemoteUpdatePropPage final : public CPropertyPage {
public:
    static constexpr int kDialogId = IDD_ADMIN_OPTIONS;

    explicit CRemoteUpdatePropPage(CConfigContext& context);
    ~CRemoteUpdatePropPage() override;

    void OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
    void OnCommand(int id, platform::Notify code) override;
    bool OnKillActive() override;
    void RefreshFromSettings() override;

    // The page's download has been handled: "Update Now" can be pressed again.
    void OnUpdateFinished();

    bool m_bUpdating = false; // a download of Update Now runs

private:
    void UpdateControls();
    void UpdateNextUpdateText();
    void OnFrequencyChanged();
    void SelectURL();
    void SetPassword();
    void GenerateConfigFile();
    void UpdateNow();
    void SyncSettings();
    void SaveSheet();

    // Cleared when the page goes, so that an update finishing later finds no page to report to.
    std::shared_ptr<CRemoteUpdatePropPage*> m_alive;
};

} // namespace qor
