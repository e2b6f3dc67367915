#pragma once

#include "saver/config/Dialog.h"
#include "saver/settings/SettingsRecord.h"

namespace qor {

class CMainDialog;

// One tab of the configuration sheet. Its window (the filled controls) exists from the first time
// its tab is shown; before that only its fields take values.
class CPropertyPage : public CDialog {
public:
    CPropertyPage(CConfigContext& context, int templateId);

    std::string Caption() const { return m_layout.caption; }
    void SetSheet(CMainDialog* sheet) { m_pSheet = sheet; }

    bool IsCreated() const { return m_bCreated; }
    // Creates the window on first use.
    void Create();

    // Asked before another tab, OK or Apply takes effect; false keeps the page in front.
    bool OnKillActive() override { return UpdateData(true); }

    void SetModified(bool modified = true);
    bool IsModified() const { return m_bModified; }

    // The copies between the settings record and the page's working copy: the settings that
    // Settings.def places on this page.
    virtual void SettingsToPage(const CSettingsRecord& settings);
    virtual void PageToSettings(CSettingsRecord& settings) const;
    // The working copy, which the controls show and edit.
    const CSettingsRecord& Values() const { return m_values; }
    // After the settings were read again: re-shows the fields when the window exists.
    virtual void RefreshFromSettings() { }

    // A page is never closed on its own.
    void OnCancel() override { }
    void OnOK() override { }

protected:
    CSettingsRecord& Settings() { return m_context.m_settings; }
    // The setting of this page that the user changed, when `code` is its control's change
    // notification (a box or radio clicked, an edit typed in, a list item chosen); null otherwise.
    const SettingInfo* SettingEditedBy(int id, platform::Notify code) const;
    // Exchanges this page's settings with their controls, in the table's order.
    void ExchangeSettings(CDataExchange& dx);

    CSettingsRecord m_values;
    CMainDialog* m_pSheet = nullptr;
    bool m_bOpened = false;

private:
    // Sees every command before the page's handler does: a change to a setting's control enables
    // Apply from the table alone, so a new setting needs no handler of its own for that.
    class SettingEdits final : public platform::DialogControls::CommandSink {
    public:
        explicit SettingEdits(CPropertyPage& page) : m_page(page) { }
        void OnCommand(int id, platform::Notify code) override;

    private:
        CPropertyPage& m_page;
    };

    bool OnThisPage(const SettingInfo& info) const { return info.control.page == m_templateId; }

    SettingEdits m_settingEdits { *this };

    const int m_templateId;
    bool m_bCreated = false;
    bool m_bModified = false;
};

} // namespace qor
