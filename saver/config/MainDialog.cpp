/*
 * Runs the configuration sheet. It owns every page, keeps the ordered list of pages on show and
 * the active index, and answers the sheet's buttons. The list is decided at construction from the
 * blocked flag and rebuilt by BlockedPageAccepted once the password is accepted. OK, Apply,
 * Preview and elevation copy every page's fields into the settings record through SheetToSettings
 * and save it to the store, with OK and Apply first letting the front page validate. A reload
 * message runs the copy the other way.
 */
#include "saver/config/MainDialog.h"

#include "common/trace/DebugLog.h"
#include "saver/config/AboutBox.h"
#include "saver/config/ClipsPropPage.h"
#include "saver/config/DefaultOptions.h"
#include "saver/config/OnlyAdminPropPage.h"
#include "saver/config/PageScrollingPropPage.h"
#include "saver/config/PwdProvider.h"
#include "saver/config/RemoteUpdatePropPage.h"
#include "saver/config/TickerPropPage.h"
#include "saver/settings/SettingsRecord.h"

#include <algorithm>

namespace qor {

CMainDialog::CMainDialog(CConfigContext& context)
    : m_context(context)
    , m_admin(std::make_unique<CRemoteUpdatePropPage>(context))
    , m_clips(std::make_unique<CClipsPropPage>(context))
    , m_about(std::make_unique<CAboutBox>(context))
    , m_default(std::make_unique<CDefaultOptions>(context))
    , m_ticker(std::make_unique<CTickerPropPage>(context))
    , m_password(std::make_unique<CPwdProvider>(context))
    , m_blocked(std::make_unique<COnlyAdminPropPage>(context))
    , m_scrolling(std::make_unique<CPageScrollingPropPage>(context))
{
    // Every page gets the sheet, including pages not in the list, since all eight take part in the
    // settings copies and BlockedPageAccepted may show more pages later.
    for (PageKind kind : { PageKind::DisplayList, PageKind::DefaultOptions, PageKind::PageScrolling, PageKind::AdminOptions,
             PageKind::Marquee, PageKind::Password, PageKind::Blocked, PageKind::About })
        Page(kind).SetSheet(this);

    // When configuration is blocked, only the blocked page and About appear, or only About when
    // m_bNoLockedDialog is set.
    if (context.m_facts.ConfigurationBlocked()) {
        if (!context.m_settings.m_bNoLockedDialog)
            m_pages.push_back(PageKind::Blocked);
    } else {
        AddSettingsPages();
    }
    m_pages.push_back(PageKind::About);
    UpdateConfigForLabels();
}

CMainDialog::~CMainDialog() = default;

void CMainDialog::AddSettingsPages()
{
    for (PageKind kind : { PageKind::DisplayList, PageKind::DefaultOptions, PageKind::PageScrolling, PageKind::AdminOptions, PageKind::Marquee })
        m_pages.push_back(kind);
    if (m_context.m_facts.m_bWindows9x)
        m_pages.push_back(PageKind::Password);
}

CPropertyPage& CMainDialog::Page(PageKind kind) const
{
    switch (kind) {
    case PageKind::DisplayList: return *m_clips;
    case PageKind::DefaultOptions: return *m_default;
    case PageKind::PageScrolling: return *m_scrolling;
    case PageKind::AdminOptions: return *m_admin;
    case PageKind::Marquee: return *m_ticker;
    case PageKind::Password: return *m_password;
    case PageKind::Blocked: return *m_blocked;
    case PageKind::About: break;
    }
    // About, and any value the switch does not name, returns the About page.
    return *m_about;
}

std::vector<CMainDialog::PageKind> CMainDialog::PageKinds() const
{
    return m_pages;
}

std::vector<platform::DialogLogic*> CMainDialog::Pages()
{
    std::vector<platform::DialogLogic*> pages;
    for (PageKind kind : m_pages)
        pages.push_back(&Page(kind));
    return pages;
}

CPropertyPage* CMainDialog::ActivePropertyPage() const
{
    if (m_nActive < 0 || size_t(m_nActive) >= m_pages.size())
        return nullptr;
    return &Page(m_pages[size_t(m_nActive)]);
}

void CMainDialog::SetActivePage(int index)
{
    // An out-of-range index falls back to the first page.
    m_nActive = (index >= 0 && size_t(index) < m_pages.size()) ? index : 0;
}

bool CMainDialog::SelectPage(int index)
{
    if (index < 0 || size_t(index) >= m_pages.size())
        return false;
    CPropertyPage* current = ActivePropertyPage();
    // Leaving a created page needs its OnKillActive to pass; reselecting the current index or
    // leaving a page never created skips that check.
    if (index != m_nActive && current && current->IsCreated() && !current->OnKillActive())
        return false;
    m_nActive = index;
    Page(m_pages[size_t(index)]).Create();
    return true;
}

void CMainDialog::SettingsToSheet(const CSettingsRecord& settings)
{
    // All eight pages are copied, not just the listed ones, so the values of hidden pages pass
    // through unchanged.
    for (PageKind kind : { PageKind::DisplayList, PageKind::DefaultOptions, PageKind::PageScrolling, PageKind::AdminOptions,
             PageKind::Marquee, PageKind::Password, PageKind::Blocked, PageKind::About })
        Page(kind).SettingsToPage(settings);
}

void CMainDialog::SheetToSettings(CSettingsRecord& settings)
{
    for (PageKind kind : { PageKind::DisplayList, PageKind::DefaultOptions, PageKind::PageScrolling, PageKind::AdminOptions,
             PageKind::Marquee, PageKind::Password, PageKind::Blocked, PageKind::About })
        Page(kind).PageToSettings(settings);
    // The rows exist only in the page's list: a page never shown has nothing to give back.
    if (m_clips->IsCreated())
        m_clips->BuildText();
}

bool CMainDialog::ApplyEnabled() const
{
    // Only pages on show count: a modified page that is not in the list does not enable Apply.
    return std::any_of(m_pages.begin(), m_pages.end(), [&](PageKind kind) { return Page(kind).IsModified(); });
}

void CMainDialog::PageModifiedChanged()
{
    if (m_observer)
        m_observer->ButtonsChanged();
}

void CMainDialog::MarkPagesUnmodified(std::initializer_list<PageKind> kinds)
{
    for (PageKind kind : kinds)
        Page(kind).SetModified(false);
}

void CMainDialog::UpdateConfigForLabels()
{
    if (m_context.m_settings.m_bMakeSettingsCommon) {
        m_strConfigForLabel = "Configuration for:";
        m_strConfigForUser = "All users";
    } else {
        // Per-user configuration with no user name leaves both labels blank.
        m_strConfigForLabel = m_context.m_facts.m_strUserName.empty() ? "" : "Configuration for:";
        m_strConfigForUser = m_context.m_facts.m_strUserName;
    }
    if (m_observer)
        m_observer->ButtonsChanged();
}

void CMainDialog::Press(Button button)
{
    // Once an end result is set, further button presses are ignored.
    if (m_nEndResult)
        return;
    switch (button) {
    case Button::Ok:
        Ok();
        break;
    case Button::Cancel:
        m_nEndResult = platform::IDCANCEL;
        break;
    case Button::Apply:
        if (ApplyEnabled())
            Apply();
        break;
    case Button::Preview:
        Preview();
        break;
    case Button::Help:
        if (CPropertyPage* page = ActivePropertyPage())
            m_context.m_services.ShowHelp(page->Caption());
        break;
    case Button::Banner:
        m_context.m_services.OpenAddress(m_context.m_facts.m_strWebsite + "?Button");
        break;
    }
}

void CMainDialog::Ok()
{
    CPropertyPage* page = ActivePropertyPage();
    // With the focus in the blocked page's password edit, OK submits the password and keeps the
    // sheet open.
    if (page == m_blocked.get() && m_blocked->Controls().Focus() == COnlyAdminPropPage::kPasswordEdit) {
        m_blocked->OnEnter();
        return;
    }
    // The page in front checks its fields first: a value it refuses is never stored.
    if (page && page->IsCreated() && !page->OnKillActive())
        return;
    SheetToSettings(m_context.m_settings);
    m_context.m_settings.SaveSettings(m_context.m_store);
    m_nEndResult = platform::IDOK;
}

void CMainDialog::Apply()
{
    CPropertyPage* page = ActivePropertyPage();
    if (page && page->IsCreated() && !page->OnKillActive())
        return;
    // The flags are cleared before the copy, so ApplyEnabled reports false once the save is done.
    for (PageKind kind : m_pages)
        Page(kind).SetModified(false);
    SheetToSettings(m_context.m_settings);
    m_context.m_settings.SaveSettings(m_context.m_store);
    UpdateConfigForLabels();
}

void CMainDialog::Preview()
{
    DebugLog("Inside ButtonPreview");
    // Saves what every page holds before asking the services to start the preview.
    for (PageKind kind : m_pages)
        Page(kind).SetModified(false);
    SheetToSettings(m_context.m_settings);
    m_context.m_settings.SaveSettings(m_context.m_store);
    UpdateConfigForLabels();
    m_context.m_services.StartPreview();
}

void CMainDialog::RunElevated(std::string_view pageName)
{
    // The elevated copy starts from what this sheet shows; its edits are stored, so the sheet
    // closes as by Cancel.
    bool started = m_context.m_services.RunElevated(pageName, [this] {
        SheetToSettings(m_context.m_settings);
        m_context.m_settings.SaveSettings(m_context.m_store);
    });
    // A started elevated copy ends this sheet with IDCANCEL, since its edits were already stored;
    // a refusal keeps the sheet open and shows an error.
    if (started) {
        m_nEndResult = platform::IDCANCEL;
        return;
    }
    m_context.m_dialogs.MessageBox(
        "The configuration could not be started with administrator rights: the request was refused or failed.",
        "Error", platform::MessageIcon::Error);
}

void CMainDialog::BlockedPageAccepted()
{
    // The list is rebuilt as if configuration were not blocked. Active index 0 is the display-list
    // page, which is created at once, and the observer is told that the pages changed.
    m_pages.clear();
    AddSettingsPages();
    m_pages.push_back(PageKind::About);
    m_nActive = 0;
    Page(m_pages.front()).Create();
    if (m_observer)
        m_observer->PagesChanged();
}

void CMainDialog::OnMessage(uint32_t message, uintptr_t, intptr_t)
{
    // Any other message is ignored.
    if (message != WM_SHEET_RELOAD)
        return;
    m_context.m_settings.LoadSettings(m_context.m_store);
    SettingsToSheet(m_context.m_settings);
    // Reloaded values are pushed into the five settings pages' controls and their modified flags
    // are cleared, so a reload is not taken for the user's edits.
    for (PageKind kind : { PageKind::DisplayList, PageKind::DefaultOptions, PageKind::PageScrolling, PageKind::AdminOptions, PageKind::Marquee }) {
        Page(kind).RefreshFromSettings();
        Page(kind).SetModified(false);
    }
}

} // namespace qor
