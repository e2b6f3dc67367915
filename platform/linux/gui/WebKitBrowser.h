#pragma once

#include "platform/BrowserControl.h"
#include "platform/linux/GObjectPtr.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qor::platform {

// The browser control on a WebKitGTK web view placed in a GtkFixed of the display window.
class WebKitBrowser final : public BrowserControl {
public:
    // The view takes a reference to `context`.
    static std::unique_ptr<WebKitBrowser> Create(GtkFixed* parent, BrowserEvents& events, WebKitWebContext* context);
    // A web context whose sites keep their data in the user's site data folder, or in memory only.
    // When that folder cannot be made private the data stays in memory.
    static GObjectPtr<WebKitWebContext> NewContext(SiteData siteData);
    ~WebKitBrowser() override;
    WebKitBrowser(const WebKitBrowser&) = delete;
    WebKitBrowser& operator=(const WebKitBrowser&) = delete;

    bool Navigate(const std::string& location) override;
    bool Busy() const override;
    void SetRect(const PixelRect& rect) override;
    void SetVisible(bool visible) override;
    void EvaluateNumbers(const std::string& script, NumbersCallback done) override;
    bool WatchDocumentSize(std::function<void()> changed) override;

    // The address WebKit is given for a location: web addresses as they are, local paths as
    // "file://" addresses with their query kept.
    static std::string AddressForLocation(const std::string& location);

private:
    WebKitBrowser(GtkFixed* parent, BrowserEvents& events, WebKitWebContext* context);

    static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent, gpointer self);
    static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError*, gpointer self);
    static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer self);
    static GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction*, gpointer self);
    static gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog*, gpointer self);
    static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer);
    static void OnProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
    static void OnResponsiveChanged(WebKitWebView*, GParamSpec*, gpointer self);
    static void OnViewDestroyed(GtkWidget*, gpointer self);
    static void OnScriptFinished(GObject* view, GAsyncResult* result, gpointer pending);
    static void OnDocumentSize(WebKitUserContentManager*, gpointer result, gpointer self);
    bool LoadQueuedAddress();

    GtkFixed* m_parent;
    BrowserEvents& m_events;
    GtkWidget* m_view = nullptr;
    // Pop-ups land in a view of their own inside this window, which is never shown.
    GtkWidget* m_sinkWindow = nullptr;
    GtkWidget* m_sinkView = nullptr;
    GObjectPtr<GCancellable> m_cancellable;
    WebKitUserContentManager* m_content = nullptr; // the view's, while it tells of size changes
    std::function<void()> m_sizeChanged;
    GObjectPtr<WebKitWebContext> m_context; // outlives the views
    bool m_failed = false; // the current load failed: its end is no completed document
    std::string m_startedAddress; // the address the current load asked for
    bool m_navigatedInEvent = false;
    int m_eventDepth = 0;
    // After the page process ends, the engine starts a new one for the next load and drops any
    // load asked for before that first one commits: the newest such address waits here.
    bool m_processGone = false;
    bool m_relaunching = false;
    std::optional<std::string> m_queuedAddress;
};

} // namespace qor::platform
