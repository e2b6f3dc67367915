#pragma once

#include "platform/BrowserControl.h"
#include "platform/DisplayWindow.h"
#include "platform/EventLoop.h"
#include "platform/SaverProtocol.h"
#include "saver/display/DisplayContext.h"
#include "saver/display/PageScroller.h"
#include "saver/display/Placement.h"
#include "saver/marquee/Marquee.h"
#include "saver/remote/RemoteUpdater.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qor {

// Timer ids of the display window; 98, 99 and 100 only ever arrive posted from the keys.
namespace DisplayTimer {
constexpr uint32_t kMove = 1;
constexpr uint32_t kChangePage = 2;
constexpr uint32_t kRefreshCheck = 3;
constexpr uint32_t kMarquee = 4;
constexpr uint32_t kRemoteUpdate = 6;
constexpr uint32_t kAutoScroll = 8;
constexpr uint32_t kRefreshNow = 98;
constexpr uint32_t kNextEntry = 99;
constexpr uint32_t kPreviousEntry = 100;
}

// The window that shows the display list: it hosts the browser, drives the cycle on its timers,
// reloads pages, restarts the screen saver after RSCount navigations and answers the display
// engine's messages. A preview is a plain CDrawWnd; the full-screen window is a CSaverWnd.
class CDrawWnd : public platform::MessageTarget, public platform::BrowserEvents, public CRemoteUpdateHost {
public:
    static constexpr uint32_t kRestartCloseDelayMs = 5000;
    static constexpr int64_t kManualHoldSeconds = 10;
    // Bounds the hold on the pages while the directory synchroniser runs.
    static constexpr uint32_t kDirSyncLimitTimer = 0x7F02;

    explicit CDrawWnd(DisplayContext& context);
    ~CDrawWnd() override;
    CDrawWnd(const CDrawWnd&) = delete;
    CDrawWnd& operator=(const CDrawWnd&) = delete;

    // The display inside the native window `parentId`, covering it. False when that is no window.
    bool Create(uint64_t parentId);
    bool IsWindow() const { return m_window != nullptr && !m_bDestroyed; }
    // Runs when the window is gone, so that the application can end its loop.
    void SetOnDestroyed(std::function<void()> onDestroyed) { m_onDestroyed = std::move(onDestroyed); }

    // Every message of the window passes here; the saver window puts its input rules in front.
    virtual intptr_t WindowProc(uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam);
    void PostMessage(uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam);

    void NavigateCurrent(bool noCache);
    // The location, with a fresh unique query when it asks for one ("?nocache") or when a no-cache
    // load is wanted and it has no query of its own.
    static std::string MakeNoCacheLocation(std::string_view location, bool noCache);
    static std::string NewUniqueTag();
    // An address is shown as an image when its name ends in .gif, .png, .jpg or .jpeg.
    static bool IsImageLocation(std::string_view url);
    void NotifySheetReload() override;

    // The location of the entry on show.
    std::string CurrentLocation() const;

    // State the tests and the saver window read.
    bool IsPreview() const { return m_bPreviewWnd; }
    bool BrowserUsable() const { return m_bBrowserUsable; }
    bool PageChangeHeld() const { return m_bHoldPageChange; }
    uint32_t NavigateCount() const { return m_nNavigateCount; }
    int32_t RefreshSeconds() const { return m_nRefreshSeconds; }
    const platform::PixelRect& Area() const { return m_rcArea; }
    platform::TargetId Target() const { return m_target; }
    platform::BrowserControl* Browser() const { return m_pBrowser.get(); }
    platform::DisplayWindow* Window() const { return m_window.get(); }
    // The marquee while the band shows; null in a preview or with ShowTicker off.
    const CMarquee* Marquee() const { return m_marquee.get(); }

    // MessageTarget: timers and posted messages enter through WindowProc.
    void OnTimer(uint32_t timerId) final;
    void OnMessage(uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam) final;

    // BrowserEvents
    void OnBeforeNavigate2(const std::string& url) override;
    void OnNavigateComplete2(const std::string& url) override;
    void OnDocumentComplete(const std::string& url) override;
    void OnNavigateError(const std::string& url, int statusCode) override;
    void OnRendererGone() override;

    // CRemoteUpdateHost
    void HoldPageChange(bool hold) override;
    bool IsPreviewMode() const override { return m_context.previewMode; }
    std::string ParentWindowTitle() const override;

protected:
    // Takes the created window and runs the creation steps; false when it could not be created.
    bool Attach(std::unique_ptr<platform::DisplayWindow> window);
    // The message map: the handling every message gets after the saver window's rules.
    intptr_t DefWindowProc(uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam);
    DisplayContext& Context() const { return m_context; }

private:
    int OnCreate();
    void CreateBrowser();
    void StartTimers();
    void HandleTimer(uint32_t timerId);
    void ChangePage(bool forward, bool manual);
    void RefreshPage();
    void OnClose();
    void OnDestroy();
    void RestartAsNewProcess();
    bool GuardedNavigate(const std::string& location);

    // Placement and movement of the browser.
    void PlaceBrowser();
    void MoveBrowser();
    // Page scrolling.
    void ResetScrollInfo();
    void OnScrollCommand(platform::WPARAM wParam, platform::LPARAM lParam);
    // The marquee band: its height is taken off the display area; it is drawn on its timer.
    int32_t SetupMarquee();
    void MarqueeTick(bool force);
    void ClearMarqueeBand();
    // Remote update: the check of timer 6, the end of the directory synchronisation and a
    // finished download.
    void RunRemoteUpdateCheck();
    void OnDirSyncFinished();
    void OnTXTReadFileCompleted(platform::WPARAM wParam, platform::LPARAM lParam);
    void UpdateTextFile(const std::string& location);

    static constexpr uint32_t kRestartCloseTimer = 0x7F01;

    DisplayContext& m_context;
    std::unique_ptr<platform::DisplayWindow> m_window;
    std::unique_ptr<platform::BrowserControl> m_pBrowser;
    std::unique_ptr<CPageScroller> m_scroller;
    std::unique_ptr<CRandomGenerator> m_random;
    std::unique_ptr<CRemoteUpdater> m_remote;
    // The marquee reads the link: it goes first.
    std::unique_ptr<platform::DownloadManagerLink> m_link;
    std::unique_ptr<CMarquee> m_marquee;
    CBrowserMover m_mover;
    platform::TargetId m_target = platform::kNoTarget;
    std::function<void()> m_onDestroyed;

    uint32_t m_nNavigateCount = 0;
    bool m_bRestarting = false;
    int64_t m_tLastManualChange = 0;
    bool m_bHoldPageChange = false;
    int64_t m_tPageStart = 0;
    int32_t m_nRefreshSeconds = 5;
    bool m_bPreviewWnd = false;
    bool m_bShowMarquee = false;
    int32_t m_nScrollStep = 10;
    bool m_bBrowserUsable = true;
    bool m_bCursorHidden = false;
    bool m_bDestroyed = false;
    // The page process died and the entry on show was loaded again; once per page, so a page
    // that kills its renderer every time cannot keep the display reloading.
    bool m_bRecoveredThisPage = false;
    // The entry on show failed and the custom error page was asked for in its place.
    bool m_bShowingErrorPage = false;
    platform::PixelRect m_rcPrimary;
    platform::PixelRect m_rcArea;
    platform::PixelRect m_rcBrowser;
    uint32_t m_crMarqueeBack = 0;
    // The entry the band names, looked up in the list when the entry changes and once a second
    // (a list changed under the same entry shows within the second): a list of ten thousand
    // entries read at every step would cost more than the band itself.
    struct BandEntry {
        std::string index;
        int64_t readAt = INT64_MIN;
        std::string name;
        std::string location;
    } m_bandEntry;
    // Answers of page scripts may come after this window is gone; they hold this weakly.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace qor
