#pragma once

#include "platform/Dialogs.h"
#include "platform/SaverProtocol.h"
#include "saver/config/ConfigContext.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace qor {

class CPropertyPage;
class CClipsPropPage;
class CDefaultOptions;
class CPageScrollingPropPage;
class CRemoteUpdatePropPage;
class CTickerPropPage;
class CPwdProvider;
class COnlyAdminPropPage;
class CAboutBox;

// The configuration sheet: the pages that the blocked flags allow, OK, Cancel, Apply, Help,
// Preview, the "Configuration for:" labels and the banner, and the reload after a remote update.
class CMainDialog final : public platform::SheetLogic {
public:

    enum class PageKind { DisplayList, DefaultOptions, PageScrolling, AdminOptions, Marquee, Password, Blocked, About };

    explicit CMainDialog(CConfigContext& context);
    ~CMainDialog() override;

    // The copies between the settings record and the pages' working fields.
    void SettingsToSheet(const CSettingsRecord& settings);
    void SheetToSettings(CSettingsRecord& settings);

    // SheetLogic
    void SetObserver(Observer* observer) override { m_observer = observer; }
    std::string Title() const override { return std::string(kSheetWindowTitle); }
    std::vector<platform::DialogLogic*> Pages() override;
    int ActivePage() const override { return m_nActive; }
    bool SelectPage(int index) override;
    void Press(Button button) override;
    bool ApplyEnabled() const override;
    std::string ConfigForLabel() const override { return m_strConfigForLabel; }
    std::string ConfigForUser() const override { return m_strConfigForUser; }
    int EndResult() const override { return m_nEndResult; }
    void OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    // Makes a page the active one before the sheet shows (out of range: the first page).
    void SetActivePage(int index);
    CPropertyPage* ActivePropertyPage() const;
    std::vector<PageKind> PageKinds() const;
    CPropertyPage& Page(PageKind kind) const;
    CRemoteUpdatePropPage& AdminPage() const { return *m_admin; }
    COnlyAdminPropPage& BlockedPage() const { return *m_blocked; }

    // Called by the pages.
    void PageModifiedChanged();
    void MarkPagesUnmodified(std::initializer_list<PageKind> kinds);
    // The right configuration password was entered: the settings pages replace the blocked page.
    void BlockedPageAccepted();
    // Saves what the sheet shows and starts the elevated copy; on success the sheet closes.
    void RunElevated(std::string_view pageName);
    void UpdateConfigForLabels();

private:
    void Apply();
    void Ok();
    void Preview();
    void AddSettingsPages();

    CConfigContext& m_context;
    std::unique_ptr<CRemoteUpdatePropPage> m_admin;
    std::unique_ptr<CClipsPropPage> m_clips;
    std::unique_ptr<CAboutBox> m_about;
    std::unique_ptr<CDefaultOptions> m_default;
    std::unique_ptr<CTickerPropPage> m_ticker;
    std::unique_ptr<CPwdProvider> m_password;
    std::unique_ptr<COnlyAdminPropPage> m_blocked;
    std::unique_ptr<CPageScrollingPropPage> m_scrolling;

    std::vector<PageKind> m_pages;
    int m_nActive = 0;
    int m_nEndResult = 0;
    std::string m_strConfigForLabel;
    std::string m_strConfigForUser;
    Observer* m_observer = nullptr;
};

} // namespace qor
