/*
 * Drives one screen-saver display window. On creation it loads the settings, sizes the working
 * area, sets up the marquee band when asked, creates a browser with a page scroller, picks the
 * current list entry and starts its timers. Timer ticks and posted messages both pass through
 * WindowProc into DefWindowProc, which dispatches them to page changes, refreshes, marquee ticks,
 * browser movement, remote-update callbacks and the restart path. Browser events keep image
 * visibility, scroll state, the custom error page and the restart counter in step. Create or
 * Attach must run first to register with the event loop, since every timer and post targets that
 * registration.
 */
#include "saver/display/DrawWnd.h"

#include "common/trace/DebugLog.h"
#include "platform/AsciiCase.h"
#include "platform/DebugOutput.h"
#include "platform/InputMessages.h"
#include "saver/displaylist/DisplayList.h"
#include "saver/marquee/MarqueeBand.h"
#include "saver/settings/RegistryStore.h"
#include "saver/settings/SettingsRecord.h"

#include <algorithm>
#include <cctype>
#include <random>

namespace qor {

using namespace platform;

namespace {


} // namespace

CDrawWnd::CDrawWnd(DisplayContext& context)
    : m_context(context)
{
}

CDrawWnd::~CDrawWnd()
{
    // Closing releases the browser and the other parts while the loop registration still exists,
    // because OnDestroy kills the timers through m_target.
    if (m_window && !m_bDestroyed)
        OnClose();
    if (m_target != kNoTarget)
        m_context.loop.Unregister(m_target);
}

bool CDrawWnd::Create(uint64_t parentId)
{
    // Create and Attach both register, but only the first call does; a later Create reuses the
    // same target.
    if (m_target == kNoTarget)
        m_target = m_context.loop.Register(*this);
    // A null window from the window system makes Attach return false before anything is set up.
    return Attach(m_context.windows.CreateChildWindow(parentId, *this));
}

bool CDrawWnd::Attach(std::unique_ptr<DisplayWindow> window)
{
    if (!window)
        return false;
    if (m_target == kNoTarget)
        m_target = m_context.loop.Register(*this);
    m_window = std::move(window);
    // A non-zero OnCreate drops the window again but keeps the loop registration; OnCreate as
    // shown always returns 0.
    if (OnCreate() != 0) {
        m_window.reset();
        return false;
    }
    return true;
}

void CDrawWnd::OnTimer(uint32_t timerId) { WindowProc(WM_TIMER, timerId, 0); }

void CDrawWnd::OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) { WindowProc(message, wParam, lParam); }

intptr_t CDrawWnd::WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(message, wParam, lParam);
}

void CDrawWnd::PostMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (m_target != kNoTarget)
        m_context.loop.PostMessage(m_target, message, wParam, lParam);
}

intptr_t CDrawWnd::DefWindowProc(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    // Every message, timers included, is ignored and returns 0 while IsWindow() is false.
    if (!IsWindow())
        return 0;
    switch (message) {
    case WM_TIMER:
        HandleTimer(uint32_t(wParam));
        return 0;
    case WM_SCROLL_COMMAND:
        OnScrollCommand(wParam, lParam);
        return 0;
    case WM_DIRSYNC_FINISHED:
        OnDirSyncFinished();
        return 0;
    case WM_RESTART_SAVER:
        RestartAsNewProcess();
        return 0;
    case WM_DOWNLOAD_COMPLETE:
        OnTXTReadFileCompleted(wParam, lParam);
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_DESTROY:
        OnDestroy();
        return 0;
    default:
        return 0;
    }
}

int CDrawWnd::OnCreate()
{
    CSettingsRecord& settings = m_context.settings;
    // Stamping the manual-change time now holds timed page changes for kManualHoldSeconds after
    // the window starts.
    m_tLastManualChange = m_context.clock.Now();
    if (m_context.makeRemoteUpdater) {
        m_remote = m_context.makeRemoteUpdater(*this);
        // The updater reports back by posting to this window's loop target.
        if (m_remote)
            m_remote->SetNotifyWindow(m_target);
    }
    settings.LoadSettings(m_context.store);

    m_bShowMarquee = settings.m_bShowTicker != 0;
    m_nScrollStep = settings.m_nScrollStep;

    // The generator is seeded from the clock, and its first two values are drawn and discarded.
    m_random = std::make_unique<CRandomGenerator>(uint32_t(m_context.clock.Now()));
    m_random->Next();
    m_random->Next();

    // For example, 0 h 1 min 30 s gives 90 seconds; any total under 5, including 0 or a negative
    // one, becomes 5.
    m_nRefreshSeconds = settings.m_nEditHours * 3600 + settings.m_nEditMinutes * 60 + settings.m_nEditSeconds;
    if (m_nRefreshSeconds < 5)
        m_nRefreshSeconds = 5;

    m_crMarqueeBack = uint32_t(settings.m_nBackColor);
    m_window->SetBackColor(m_crMarqueeBack);
    m_rcPrimary = m_window->PrimaryMonitorRect();
    PixelRect client = m_window->ClientRect();
    m_rcArea = settings.m_bUseOneMonitor ? m_rcPrimary : client;

    if (m_bShowMarquee) {
        // The band's height comes off the bottom of both rectangles; without a locale SetupMarquee
        // returns 0 and both stay whole.
        int32_t band = SetupMarquee();
        m_rcPrimary.bottom -= band;
        m_rcArea.bottom -= band;
    }

    // A small window is a preview, unless its host says it shows a full display in miniature.
    m_bPreviewWnd = client.Height() < m_rcPrimary.Height() && m_window->ParentText() != kMiniSaverWindowTitle;
    if (m_bPreviewWnd) {
        // A preview has no band: its page covers its whole window, and it asks no download manager.
        m_rcArea = client;
        m_bShowMarquee = false;
        m_marquee.reset();
        m_link.reset();
    }
    if (m_marquee) {
        // The paint callback rechecks m_marquee, which OnDestroy resets, before painting.
        m_window->ShowBand(m_marquee->Band().Rect(), [this](TextPainter& painter) {
            if (m_marquee)
                m_marquee->Paint(painter, m_context.settings);
        });
    }

    m_window->CreateInputWindow(m_rcArea);

    CreateBrowser();
    if (m_pBrowser) {
        m_scroller = std::make_unique<CPageScroller>(*m_pBrowser, m_nScrollStep, settings.m_nAtBottom);
        if (settings.m_bEnableAutoScroll)
            m_scroller->EnableAutoScroll(AutoScrollTimerPeriod(settings.m_nEditScrollSpeed), [this](uint32_t period) {
                if (period != 0)
                    m_context.loop.SetTimer(m_target, DisplayTimer::kAutoScroll, period);
                else
                    m_context.loop.KillTimer(m_target, DisplayTimer::kAutoScroll);
            });
        PlaceBrowser();
        // An empty index is advanced once to reach a first entry, and change modes 1 and 2 advance
        // once more. So a mode-1 run with an empty index advances twice.
        if (settings.m_strCurrentIndex.empty())
            AdvanceCurrentEntry(settings, m_context.store);
        if (settings.m_nChange == 1 || settings.m_nChange == 2)
            AdvanceCurrentEntry(settings, m_context.store);
        // Page changes, refreshes and movement all wait on this flag, which stays false when no
        // browser was made.
        m_bBrowserUsable = true;
    }

    StartTimers();
    // The remote-update timer fires every 300000 ms (five minutes) when remote update is on or a
    // remote message address is set.
    if (settings.m_bEnableRemoteUpdate || !settings.m_strRemoteMessage.empty()) {
        DebugLog("CDrawWnd::OnCreate m_pApp->m_bEnableRemoteUpdate = %i !(m_pApp->m_RemoteMessage.IsEmpty()) = %i",
            settings.m_bEnableRemoteUpdate, settings.m_strRemoteMessage.empty() ? 0 : 1);
        m_context.loop.SetTimer(m_target, DisplayTimer::kRemoteUpdate, 300000);
    }

    ResetScrollInfo();
    NavigateCurrent(false);
    m_tPageStart = m_context.clock.Now();

    if (settings.m_bShowRemoteMessage) {
        DebugLog("Calling UpdateTextFile from OnCreate");
        UpdateTextFile(settings.m_strRemoteMessage);
    }
    // The posted first tick runs the update check at once instead of after the first five minutes.
    if (settings.m_bEnableRemoteUpdate)
        PostMessage(WM_TIMER, DisplayTimer::kRemoteUpdate, 0);
    return 0;
}

void CDrawWnd::CreateBrowser()
{
    // The cursor is hidden only for a full display, never in a preview.
    if (!m_bPreviewWnd) {
        m_window->SetCursorHidden(true);
        m_bCursorHidden = true;
    }
    m_pBrowser = m_window->CreateBrowser(
        *this, m_context.settings.m_bKeepSiteData ? SiteData::Kept : SiteData::PerRun);
    // Without a browser the cursor is shown again, and m_bBrowserUsable keeps page changes,
    // refreshes and movement off.
    if (!m_pBrowser) {
        if (m_bCursorHidden) {
            m_window->SetCursorHidden(false);
            m_bCursorHidden = false;
        }
        m_bBrowserUsable = false;
    }
}

void CDrawWnd::StartTimers()
{
    const CSettingsRecord& settings = m_context.settings;
    EventLoop& loop = m_context.loop;
    // The movement timer always runs; each tick checks MovementEnabled before moving the browser.
    loop.SetTimer(m_target, DisplayTimer::kMove,
        MovementTimerPeriod(settings.m_nMovement, settings.m_nFloatSpeed, settings.m_nRandomSpeed));
    loop.SetTimer(m_target, DisplayTimer::kRefreshCheck, 1000);
    // Without a band (none asked for, or a preview) the marquee's timer would wake the program
    // eighteen times a second for nothing.
    if (m_marquee)
        loop.SetTimer(m_target, DisplayTimer::kMarquee, MarqueeTimerPeriod(settings.m_nTickerSpeed));
    // Timed page changes happen only in change mode 1 with a non-zero interval; an interval of 30
    // becomes 30000 ms.
    if (settings.m_nChange == 1 && settings.m_nChangeTime != 0)
        loop.SetTimer(m_target, DisplayTimer::kChangePage, uint32_t(settings.m_nChangeTime) * 1000);
}

std::string CDrawWnd::CurrentLocation() const
{
    const CSettingsRecord& settings = m_context.settings;
    return GetEntryField(settings.m_strClipList, settings.m_strCurrentIndex, EntryField::Location);
}

bool CDrawWnd::GuardedNavigate(const std::string& location)
{
    if (m_pBrowser)
        DebugLog("CDrawWnd::Navigate %s", location.c_str());
    // A missing browser counts as a refusal too and also clears m_bBrowserUsable.
    if (!m_pBrowser || !m_pBrowser->Navigate(location)) {
        // A browser that refused a call is not used again for page changes this run.
        m_bBrowserUsable = false;
        return false;
    }
    return true;
}

void CDrawWnd::NavigateCurrent(bool noCache)
{
    // Each new navigation of the current entry rearms the one-time renderer recovery and the
    // error-page guard.
    m_bRecoveredThisPage = false;
    m_bShowingErrorPage = false;
    GuardedNavigate(MakeNoCacheLocation(CurrentLocation(), noCache));
}

std::string CDrawWnd::NewUniqueTag()
{
    // The node part of a fresh GUID as its registry text shows it: 12 upper-case hex digits.
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Each thread seeds its generator once from the random device and reuses it afterwards.
    static thread_local std::mt19937_64 generator { std::random_device {}() };
    uint64_t bits = generator();
    std::string tag(12, '0');
    // Digit i is the 4-bit group i of the 64-bit draw, lowest first; only the low 48 bits are
    // used.
    for (size_t i = 0; i < tag.size(); ++i)
        tag[i] = kHex[(bits >> (4 * i)) & 15];
    return tag;
}

std::string CDrawWnd::MakeNoCacheLocation(std::string_view location, bool noCache)
{
    size_t query = location.rfind('?');
    // Without a query, noCache appends a fresh tag: page.htm becomes page.htm? followed by 12 hex
    // digits.
    if (query == std::string_view::npos) {
        if (noCache)
            return std::string(location) + "?" + NewUniqueTag();
        return std::string(location);
    }
    // A trailing ?nocache in any letter case, such as page.htm?NoCache, gets a fresh tag on every
    // navigation regardless of noCache. Any other query keeps the location unchanged.
    if (platform::AsciiLower(location.substr(query)) == "?nocache")
        return std::string(location.substr(0, query)) + "?" + NewUniqueTag();
    return std::string(location);
}

bool CDrawWnd::IsImageLocation(std::string_view url)
{
    if (size_t query = url.rfind('?'); query != std::string_view::npos)
        url = url.substr(0, query);
    size_t dot = url.rfind('.');
    // The test ignores letter case and any query, so PIC.JPG?x=1 counts as an image; a URL without
    // a dot never matches.
    std::string extension = platform::AsciiLower(dot == std::string_view::npos ? url : url.substr(dot));
    return extension == ".gif" || extension == ".png" || extension == ".jpg" || extension == ".jpeg";
}

void CDrawWnd::NotifySheetReload()
{
    // The open settings sheet, if any, is told to reload with WM_SHEET_RELOAD and a wParam of 2.
    if (m_context.windows.TopLevelWindowExists(kSheetWindowTitle))
        m_context.windows.PostToTopLevelWindow(kSheetWindowTitle, WM_SHEET_RELOAD, 2, 0);
}

void CDrawWnd::HandleTimer(uint32_t timerId)
{
    const CSettingsRecord& settings = m_context.settings;
    // The dir-sync limit and restart-close timers fire once: each is killed on its first tick.
    // They are handled even while a restart is waiting.
    if (timerId == kDirSyncLimitTimer) {
        m_context.loop.KillTimer(m_target, kDirSyncLimitTimer);
        if (m_remote)
            m_remote->OnDirSyncOverdue();
        else
            HoldPageChange(false);
        return;
    }
    if (timerId == kRestartCloseTimer) {
        m_context.loop.KillTimer(m_target, kRestartCloseTimer);
        // The close is posted, not called, so it runs from the loop after this timer handler
        // returns.
        PostMessage(WM_CLOSE, 0, 0);
        return;
    }
    // While a restart waits to close, the new instance owns the display and the list position.
    if (m_bRestarting)
        return;

    switch (timerId) {
    case DisplayTimer::kMarquee:
        // A true result from PollDownloadStatus asks for the whole band to be repainted.
        if (m_marquee && m_marquee->PollDownloadStatus(settings))
            ClearMarqueeBand();
        if (!m_bPreviewWnd && m_bShowMarquee)
            MarqueeTick(false);
        break;
    case DisplayTimer::kMove:
        if (MovementEnabled(settings.m_nMovement, settings.m_nDefaultSize, m_bPreviewWnd))
            MoveBrowser();
        break;
    case DisplayTimer::kChangePage:
        // Timed changes are skipped while a directory sync holds page changes, without a usable
        // browser, or within kManualHoldSeconds of the last manual change or scroll.
        if (settings.m_nChange != 1 || m_bHoldPageChange || !m_bBrowserUsable)
            break;
        if (m_context.clock.Now() - m_tLastManualChange < kManualHoldSeconds)
            break;
        ChangePage(true, false);
        break;
    case DisplayTimer::kRefreshCheck:
        if (!settings.RefreshDisabled() && m_context.clock.Now() - m_tPageStart >= m_nRefreshSeconds)
            RefreshPage();
        break;
    case DisplayTimer::kNextEntry:
        // Entry timers count as manual changes, so they also delay the next timed change.
        if (m_bBrowserUsable)
            ChangePage(true, true);
        break;
    case DisplayTimer::kPreviousEntry:
        if (m_bBrowserUsable)
            ChangePage(false, true);
        break;
    case DisplayTimer::kRefreshNow:
        if (m_bBrowserUsable)
            RefreshPage();
        break;
    case DisplayTimer::kRemoteUpdate:
        RunRemoteUpdateCheck();
        break;
    case DisplayTimer::kAutoScroll:
        if (m_scroller)
            m_scroller->OnAutoScrollTimer();
        break;
    default:
        break;
    }
}

void CDrawWnd::ChangePage(bool forward, bool manual)
{
    CSettingsRecord& settings = m_context.settings;
    if (manual)
        m_tLastManualChange = m_context.clock.Now();
    if (forward)
        AdvanceCurrentEntry(settings, m_context.store);
    else
        StepBackCurrentEntry(settings, m_context.store);
    ResetScrollInfo();
    NavigateCurrent(false);
    m_tPageStart = m_context.clock.Now();
    if (m_bShowMarquee) {
        ClearMarqueeBand();
        if (forward)
            MarqueeTick(true); // stepping back leaves the text to the next marquee tick
    }
}

void CDrawWnd::RefreshPage()
{
    // A busy browser is not interrupted, but the page age is reset anyway, so the next try waits a
    // whole refresh period.
    if (m_pBrowser && !m_pBrowser->Busy()) {
        ResetScrollInfo();
        NavigateCurrent(true);
    }
    m_tPageStart = m_context.clock.Now();
}

void CDrawWnd::OnBeforeNavigate2(const std::string& url)
{
    ResetScrollInfo();
    // An image stays hidden until it has been fitted in OnDocumentComplete.
    if (IsImageLocation(url) && m_pBrowser)
        m_pBrowser->SetVisible(false);
}

void CDrawWnd::OnNavigateComplete2(const std::string& url)
{
    // A page shows as it arrives; only an image waits to be fitted. Whatever an earlier image
    // navigation hid must not stay hidden behind the pages that follow it.
    if (!IsImageLocation(url) && m_pBrowser)
        m_pBrowser->SetVisible(true);
    const int32_t rsCount = m_context.settings.m_nRSCount;
    ++m_nNavigateCount;
    DebugLog("CDrawWnd::OnNavigateComplete2Explorer1 Navigate Count = %i of %i", int(m_nNavigateCount), rsCount);
    // With m_nRSCount 20, the twentieth completed navigation posts a restart and the count starts
    // over; 0 turns this off. Error-page navigations count too.
    if (rsCount != 0 && m_nNavigateCount >= uint32_t(rsCount)) {
        m_nNavigateCount = 0;
        DebugLog("*** RSCount = %i Passed ***", rsCount);
        WriteDebugOutput("RSCount completed");
        PostMessage(WM_RESTART_SAVER, 0, 0);
    }
}

void CDrawWnd::OnDocumentComplete(const std::string& url)
{
    if (!m_pBrowser)
        return;
    if (IsImageLocation(url)) {
        const CSettingsRecord& settings = m_context.settings;
        // The browser is shown once the image is fitted, whether or not it could be.
        BrowserControl* browser = m_pBrowser.get();
        // The fit may finish after this window is gone; the weak copy of m_alive tells the
        // callback whether it may still touch the browser.
        std::weak_ptr<bool> alive = m_alive;
        FitImage(*browser, settings.m_bImageShrink != 0, settings.m_bImageStretch != 0, [this, alive](bool) {
            if (!alive.expired() && m_pBrowser)
                m_pBrowser->SetVisible(true);
        });
        return;
    }
    // Only pages, not images, have their scroll extent measured once they are loaded.
    if (m_scroller)
        m_scroller->GetScrollInfo();
}

void CDrawWnd::OnNavigateError(const std::string& url, int)
{
    if (!m_pBrowser)
        return;
    // A failed image is never fitted: the error page, ours or the browser's own, shows instead.
    m_pBrowser->SetVisible(true);
    const CSettingsRecord& settings = m_context.settings;
    if (!settings.m_bDispCustErrorMsg || settings.m_strErrorPageLocation.empty())
        return;
    // An error page that cannot be shown itself would be asked for again and again. The browser
    // names it in its own form (a file address for a path), so the state tells, not the address.
    if (m_bShowingErrorPage || url == settings.m_strErrorPageLocation)
        return;
    // The flag is set before navigating, so a failure of the error page itself is not answered
    // with another attempt.
    m_bShowingErrorPage = true;
    ResetScrollInfo();
    GuardedNavigate(settings.m_strErrorPageLocation);
}

void CDrawWnd::OnRendererGone()
{
    DebugLog("CDrawWnd::OnRendererGone - the page process ended");
    // Recovery happens at most once per entry shown.
    if (!m_pBrowser || !m_bBrowserUsable || m_bRecoveredThisPage)
        return;
    // The view stays dead until it navigates again; show the entry again at once, once.
    ResetScrollInfo();
    // NavigateCurrent clears m_bRecoveredThisPage, so the flag must be set after the call, not
    // before it.
    NavigateCurrent(false);
    m_bRecoveredThisPage = true;
}

void CDrawWnd::RestartAsNewProcess()
{
    // A second restart request while one is pending does nothing.
    if (m_bRestarting)
        return;
    m_bRestarting = true;

    // Without a program path nothing is started, but the close timer below still runs, so the
    // window closes either way.
    std::string program = m_context.executablePath ? m_context.executablePath() : std::string();
    if (program.empty())
        DebugLog("GetModuleFileName ERROR");
    std::string threadId = std::to_string(m_context.currentThreadId ? m_context.currentThreadId() : 0);
    DebugLog("Going to run -> %s", (program + " /f " + threadId).c_str());
    StartResult started;
    if (m_context.startProcess && !program.empty())
        started = m_context.startProcess({ program, "/f", threadId });
    if (started.started)
        DebugLog("Process Created ProcessID = %x  ThreadID = %x", unsigned(started.processId), unsigned(started.processId));
    else
        DebugLog("Process NOT Created Error = %i", started.error);

    // The new instance shows itself meanwhile; this window keeps painting but does nothing else.
    m_context.loop.SetTimer(m_target, kRestartCloseTimer, kRestartCloseDelayMs);
}

void CDrawWnd::OnClose()
{
    if (!m_window || m_bDestroyed)
        return;
    // The scroller was built on the browser, so it is released before the browser.
    m_scroller.reset();
    m_pBrowser.reset();
    OnDestroy();
    // The window goes last, after OnDestroy has killed the timers and released every part that
    // uses it.
    m_window.reset();
}

void CDrawWnd::OnDestroy()
{
    if (m_bDestroyed)
        return;
    m_bDestroyed = true;
    DebugLog("CDrawWnd::OnDestroy");
    for (uint32_t id : { DisplayTimer::kMove, DisplayTimer::kAutoScroll, DisplayTimer::kRefreshCheck,
             DisplayTimer::kMarquee, DisplayTimer::kChangePage, DisplayTimer::kRemoteUpdate, kRestartCloseTimer, kDirSyncLimitTimer })
        m_context.loop.KillTimer(m_target, id);
    m_scroller.reset();
    m_pBrowser.reset();
    m_remote.reset();
    m_marquee.reset();
    m_link.reset();
    DebugLog("Before AutoDelete");
    DebugLog("After AutoDelete");
    // The destroyed callback runs only after every timer is killed and every part released.
    if (m_onDestroyed)
        m_onDestroyed();
}

void CDrawWnd::PlaceBrowser()
{
    // The browser's rectangle is recomputed from the working area and the default-size setting,
    // and replaces any moved position.
    m_rcBrowser = qor::PlaceBrowser(m_rcArea, m_context.settings.m_nDefaultSize, m_bPreviewWnd);
    if (m_pBrowser)
        m_pBrowser->SetRect(m_rcBrowser);
}

void CDrawWnd::MoveBrowser()
{
    if (!m_pBrowser || !m_bBrowserUsable)
        return;
    // The new position depends on the movement mode and on the window's random generator.
    m_rcBrowser = m_mover.MoveBrowser(m_rcBrowser, m_rcArea, m_context.settings.m_nMovement, *m_random);
    m_pBrowser->SetRect(m_rcBrowser);
}

void CDrawWnd::ResetScrollInfo()
{
    if (m_scroller)
        m_scroller->ResetScrollInfo();
}

void CDrawWnd::OnScrollCommand(WPARAM wParam, LPARAM lParam)
{
    // A scroll command that the scroller handled counts as a manual change and so holds timed page
    // changes.
    if (m_scroller && m_scroller->OnScrollCommand(wParam, lParam))
        m_tLastManualChange = m_context.clock.Now();
}

int32_t CDrawWnd::SetupMarquee()
{
    const CSettingsRecord& settings = m_context.settings;
    if (!m_context.locale) {
        DebugLog("CDrawWnd::SetupMarquee - no locale data, the marquee is not shown");
        m_bShowMarquee = false;
        return 0;
    }
    // A link is made only when the band shows download status and a factory was given; otherwise
    // the marquee gets a null link.
    if (settings.ShowDownloadStatus() && m_context.makeDownloadManagerLink) {
        m_link = m_context.makeDownloadManagerLink(DownloadManagerPort(settings), settings.m_strDownloadManagerSecret);
    }
    // The marquee keeps only a raw pointer into m_link, which is why OnDestroy releases the
    // marquee before the link.
    m_marquee = std::make_unique<CMarquee>(m_context.clock, *m_context.locale, m_context.clock.Now(), m_link.get());
    return m_marquee->SetupMarquee(settings, m_rcArea, m_rcPrimary, m_window->BandPainter());
}

void CDrawWnd::MarqueeTick(bool force)
{
    if (!m_marquee)
        return;
    const CSettingsRecord& settings = m_context.settings;
    const int64_t now = m_context.clock.Now();
    // The entry's name and location are re-read when forced, when the clock reading has changed,
    // or when the current index has moved.
    if (force || now != m_bandEntry.readAt || settings.m_strCurrentIndex != m_bandEntry.index) {
        m_bandEntry.index = settings.m_strCurrentIndex;
        m_bandEntry.readAt = now;
        m_bandEntry.name = GetEntryField(settings.m_strClipList, settings.m_strCurrentIndex, EntryField::Name);
        m_bandEntry.location = CurrentLocation();
    }
    switch (m_marquee->MarqueeTick(settings, m_bandEntry.name, m_bandEntry.location, force)) {
    case BandUpdate::None:
        break;
    case BandUpdate::Shift:
        m_window->ScrollBand(-1);
        break;
    case BandUpdate::Whole:
        m_window->InvalidateBand();
        break;
    }
}

// The band's every paint covers it whole with the background first: clearing it is asking for one.
void CDrawWnd::ClearMarqueeBand()
{
    // Without a marquee there is no band to repaint.
    if (m_marquee)
        m_window->InvalidateBand();
}

void CDrawWnd::RunRemoteUpdateCheck()
{
    if (m_remote)
        m_remote->OnUpdateTimer();
}

void CDrawWnd::HoldPageChange(bool hold)
{
    // Holding starts a limit timer of kDirSyncReportLimit. If no finish message arrives first, its
    // tick ends the hold, through the remote updater when there is one.
    m_bHoldPageChange = hold;
    if (hold)
        m_context.loop.SetTimer(m_target, kDirSyncLimitTimer, uint32_t(CRemoteUpdater::kDirSyncReportLimit.count()));
    else
        m_context.loop.KillTimer(m_target, kDirSyncLimitTimer);
}

void CDrawWnd::OnDirSyncFinished()
{
    // With a remote updater the finish goes to it; without one the hold is lifted here directly.
    if (m_remote)
        m_remote->OnDirSyncFinished();
    else
        HoldPageChange(false);
}

void CDrawWnd::OnTXTReadFileCompleted(WPARAM wParam, LPARAM lParam)
{
    if (m_remote)
        m_remote->OnTXTReadFileCompleted(wParam, lParam);
}

void CDrawWnd::UpdateTextFile(const std::string& location)
{
    if (m_remote)
        m_remote->UpdateTextFile(location);
}

// Without a window the parent's title reads as empty.
std::string CDrawWnd::ParentWindowTitle() const { return m_window ? m_window->ParentText() : std::string(); }

} // namespace qor
