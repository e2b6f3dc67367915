#include "platform/linux/gui/WebKitBrowser.h"

#include "platform/DebugOutput.h"
#include "platform/ProgramFiles.h"
#include "platform/linux/SiteDataFolder.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>

namespace qor::platform {

namespace {

// The page's external object: members whose name begins "xx" read "Wibble", any other name is
// an error, as an object without that member reports it.
constexpr const char* kExternalScript = R"JS(
(function () {
    var external = new Proxy({}, {
        get: function (target, name) {
            if (typeof name !== 'string')
                return undefined;
            if (name.indexOf('xx') === 0)
                return 'Wibble';
            throw new TypeError("Object doesn't support this property or method");
        },
        has: function (target, name) { return typeof name === 'string' && name.indexOf('xx') === 0; }
    });
    try {
        Object.defineProperty(window, 'external', { value: external, configurable: false, writable: false });
    } catch (e) { }
})();
)JS";

constexpr std::string_view kBlankAddress = "about:blank";

// Tells the program when the top document's height, or its view's, has changed, so a page that fits
// its view is not measured again and again in case it grew. It runs in a script world of its own:
// the page can neither see nor call the channel. Checks wait 100 ms, so a page busy changing itself
// is looked at ten times a second at most, and only a changed height is told.
constexpr const char* kSizeWorld = "qorvane-size";
constexpr const char* kSizeChannel = "documentSize";
constexpr const char* kSizeWatchScript = R"JS(
(function () {
    if (window.top !== window)
        return;
    var told = null, queued = false;
    function check() {
        queued = false;
        var root = document.scrollingElement || document.documentElement, body = document.body;
        if (!root)
            return;
        var over = Math.max(root.scrollHeight, body ? body.scrollHeight : 0) - window.innerHeight;
        if (over === told)
            return;
        told = over;
        window.webkit.messageHandlers.documentSize.postMessage(over);
    }
    function queue() {
        if (!queued) {
            queued = true;
            setTimeout(check, 100);
        }
    }
    new MutationObserver(queue).observe(document, { childList: true, subtree: true, attributes: true, characterData: true });
    window.addEventListener('resize', queue);
    window.addEventListener('load', queue, true); // images and frames that load change sizes without a mutation
    document.addEventListener('DOMContentLoaded', function () {
        if (window.ResizeObserver) {
            var sizes = new ResizeObserver(queue);
            sizes.observe(document.documentElement);
            if (document.body)
                sizes.observe(document.body);
        }
        queue();
    });
})();
)JS";

constexpr const char* kNoScrollBars = "html, body { scrollbar-width: none !important; }"
                                      "::-webkit-scrollbar { display: none !important; width: 0 !important; height: 0 !important; }";

bool HasScheme(const std::string& location)
{
    size_t colon = location.find(':');
    if (colon == std::string::npos || colon < 2)
        return false; // "C:" is a drive, not a scheme
    return std::all_of(location.begin(), location.begin() + long(colon), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-'
            || c == '.';
    });
}

// The folder for what sites keep, ready and private; none when data stays in memory.
std::optional<std::filesystem::path> KeptFolder(SiteData siteData)
{
    if (siteData != SiteData::Kept)
        return std::nullopt;
    SiteDataFolder folder = SiteDataFolder::ForCurrentUser();
    std::string error;
    if (!folder.Prepare(error)) {
        WriteDebugOutput("{QOR} - site data stays in memory: " + error);
        return std::nullopt;
    }
    return folder.Path();
}

WebKitSettings* NewSettings()
{
    WebKitSettings* settings = webkit_settings_new();
    // Software compositing of a full-screen view costs most of a core on machines without a GPU;
    // without compositing an idle page costs next to nothing.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_enable_javascript(settings, TRUE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    webkit_settings_set_enable_page_cache(settings, FALSE);
    return settings;
}

struct PendingScript {
    PageScript::NumbersCallback done;
};

} // namespace

WebKitBrowser::WebKitBrowser(GtkFixed* parent, BrowserEvents& events, WebKitWebContext* context)
    : m_parent(parent)
    , m_events(events)
    , m_cancellable(g_cancellable_new())
    , m_context(WEBKIT_WEB_CONTEXT(g_object_ref(context)))
{
}

GObjectPtr<WebKitWebContext> WebKitBrowser::NewContext(SiteData siteData)
{
    std::optional<std::filesystem::path> folder = KeptFolder(siteData);
    GObjectPtr<WebKitWebsiteDataManager> data;
    if (folder) {
        std::string base = folder->string();
        std::string cache = (*folder / "cache").string();
        data.reset(WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory",
            base.c_str(), "base-cache-directory", cache.c_str(), nullptr)));
    } else {
        data.reset(webkit_website_data_manager_new_ephemeral());
    }
    GObjectPtr<WebKitWebContext> context(webkit_web_context_new_with_website_data_manager(data.get()));
    if (folder) {
        // Without a store of their own, cookies would live in memory only whatever else is kept.
        std::string cookies = (*folder / "cookies.sqlite").string();
        webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context.get()),
            cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    }
    // A screen saver shows each page once in a while: keeping old pages alive only costs memory.
    webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    return context;
}

std::unique_ptr<WebKitBrowser> WebKitBrowser::Create(GtkFixed* parent, BrowserEvents& events, WebKitWebContext* context)
{
    std::unique_ptr<WebKitBrowser> self(new WebKitBrowser(parent, events, context));

    GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
    GObjectPtr<WebKitSettings> settings(NewSettings());
    WebKitUserScript* script = webkit_user_script_new(kExternalScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content.get(), script);
    webkit_user_script_unref(script);
    WebKitUserStyleSheet* style = webkit_user_style_sheet_new(kNoScrollBars, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(content.get(), style);
    webkit_user_style_sheet_unref(style);
    if (webkit_user_content_manager_register_script_message_handler_in_world(content.get(), kSizeChannel, kSizeWorld)) {
        WebKitUserScript* watch = webkit_user_script_new_for_world(kSizeWatchScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kSizeWorld, nullptr, nullptr);
        webkit_user_content_manager_add_script(content.get(), watch);
        webkit_user_script_unref(watch);
        g_signal_connect(content.get(), "script-message-received::documentSize", G_CALLBACK(OnDocumentSize), self.get());
        self->m_content = content.get();
    }

    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
        "settings", settings.get(), "user-content-manager", content.get(), nullptr));
    if (!view)
        return nullptr;
    self->m_view = view;
    gtk_widget_set_can_focus(view, FALSE);
    g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), self.get());
    g_signal_connect(view, "load-failed", G_CALLBACK(OnLoadFailed), self.get());
    g_signal_connect(view, "decide-policy", G_CALLBACK(OnDecidePolicy), self.get());
    g_signal_connect(view, "create", G_CALLBACK(OnCreate), self.get());
    g_signal_connect(view, "script-dialog", G_CALLBACK(OnScriptDialog), self.get());
    g_signal_connect(view, "context-menu", G_CALLBACK(OnContextMenu), self.get());
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(OnProcessTerminated), self.get());
    g_signal_connect(view, "notify::is-web-process-responsive", G_CALLBACK(OnResponsiveChanged), self.get());
    g_signal_connect(view, "destroy", G_CALLBACK(OnViewDestroyed), self.get());
    gtk_fixed_put(parent, view, 250, 50);
    gtk_widget_set_size_request(view, 600, 550);
    gtk_widget_show(view);

    self->m_sinkWindow = gtk_offscreen_window_new();
    gtk_widget_set_size_request(self->m_sinkWindow, 200, 200);
    return self;
}

WebKitBrowser::~WebKitBrowser()
{
    g_cancellable_cancel(m_cancellable.get());
    if (m_content)
        g_signal_handlers_disconnect_by_data(m_content, this);
    if (m_view) {
        g_signal_handlers_disconnect_by_data(m_view, this);
        webkit_web_view_stop_loading(WEBKIT_WEB_VIEW(m_view));
        gtk_widget_destroy(m_view);
    }
    if (m_sinkView)
        g_signal_handlers_disconnect_by_data(m_sinkView, this);
    if (m_sinkWindow)
        gtk_widget_destroy(m_sinkWindow);
}

std::string WebKitBrowser::AddressForLocation(const std::string& location)
{
    if (location.empty() || HasScheme(location))
        return location;
    std::error_code error;
    if (std::filesystem::exists(location, error))
        return FileUrlFromPath(std::filesystem::absolute(location, error).string());
    size_t query = location.rfind('?');
    if (query == std::string::npos)
        return FileUrlFromPath(std::filesystem::absolute(location, error).string());
    std::string path = location.substr(0, query);
    return FileUrlFromPath(std::filesystem::absolute(path, error).string()) + location.substr(query);
}

bool WebKitBrowser::Navigate(const std::string& location)
{
    // An empty list has no location: the page is blank, and the browser stays usable.
    std::string address = location.empty() ? std::string(kBlankAddress) : AddressForLocation(location);
    if (!m_view)
        return false;
    if (m_eventDepth > 0)
        m_navigatedInEvent = true;
    if (m_relaunching) {
        m_queuedAddress = std::move(address);
        return true;
    }
    m_relaunching = m_processGone;
    m_processGone = false;
    m_queuedAddress.reset();
    m_failed = false;
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(m_view), address.c_str());
    return true;
}

bool WebKitBrowser::LoadQueuedAddress()
{
    // The new page process is up: a load asked for meanwhile goes through now.
    m_relaunching = false;
    if (!m_queuedAddress || !m_view)
        return false;
    std::string address = std::move(*m_queuedAddress);
    m_queuedAddress.reset();
    m_failed = true; // the load it replaces completes nothing
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(m_view), address.c_str());
    return true;
}

void WebKitBrowser::OnViewDestroyed(GtkWidget* view, gpointer data)
{
    // The window around the view went first: the view is gone with it and is not touched again.
    auto* self = static_cast<WebKitBrowser*>(data);
    g_signal_handlers_disconnect_by_data(view, self);
    if (self->m_content)
        g_signal_handlers_disconnect_by_data(self->m_content, self);
    self->m_content = nullptr;
    g_cancellable_cancel(self->m_cancellable.get());
    self->m_view = nullptr;
}

bool WebKitBrowser::WatchDocumentSize(std::function<void()> changed)
{
    m_sizeChanged = std::move(changed);
    return m_content != nullptr;
}

void WebKitBrowser::OnDocumentSize(WebKitUserContentManager*, gpointer, gpointer data)
{
    auto* self = static_cast<WebKitBrowser*>(data);
    if (self->m_sizeChanged)
        self->m_sizeChanged();
}

bool WebKitBrowser::Busy() const { return m_view && webkit_web_view_is_loading(WEBKIT_WEB_VIEW(m_view)); }

void WebKitBrowser::SetRect(const PixelRect& rect)
{
    if (!m_view)
        return;
    gtk_fixed_move(m_parent, m_view, rect.left, rect.top);
    gtk_widget_set_size_request(m_view, std::max(rect.Width(), 1), std::max(rect.Height(), 1));
}

void WebKitBrowser::SetVisible(bool visible)
{
    // Hiding keeps the view's size, so a page measured while hidden measures as it will show.
    if (m_view)
        gtk_widget_set_opacity(m_view, visible ? 1.0 : 0.0);
}

void WebKitBrowser::EvaluateNumbers(const std::string& script, NumbersCallback done)
{
    if (!m_view) {
        if (done)
            done(std::nullopt);
        return;
    }
    auto* pending = new PendingScript { std::move(done) };
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(m_view), script.c_str(), gssize(script.size()), nullptr,
        nullptr, m_cancellable.get(), &WebKitBrowser::OnScriptFinished, pending);
}

void WebKitBrowser::OnScriptFinished(GObject* view, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<PendingScript> pending(static_cast<PendingScript*>(data));
    GError* error = nullptr;
    GObjectPtr<JSCValue> value(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error));
    if (error) {
        // A cancelled script belongs to a browser that is gone: nobody waits for it.
        bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        g_error_free(error);
        if (!cancelled && pending->done)
            pending->done(std::nullopt);
        return;
    }
    PageScript::Numbers numbers;
    if (value && jsc_value_is_array(value.get())) {
        std::vector<double> list;
        bool allNumbers = true;
        int32_t length = jsc_value_to_int32(GObjectPtr<JSCValue>(jsc_value_object_get_property(value.get(), "length")).get());
        for (int32_t i = 0; i < length && allNumbers; ++i) {
            GObjectPtr<JSCValue> item(jsc_value_object_get_property_at_index(value.get(), guint(i)));
            allNumbers = jsc_value_is_number(item.get());
            if (allNumbers)
                list.push_back(jsc_value_to_double(item.get()));
        }
        if (allNumbers)
            numbers = std::move(list);
    }
    if (pending->done)
        pending->done(std::move(numbers));
}

void WebKitBrowser::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data)
{
    auto* self = static_cast<WebKitBrowser*>(data);
    const char* uri = webkit_web_view_get_uri(view);
    std::string url = uri ? uri : "";
    ++self->m_eventDepth;
    if (event == WEBKIT_LOAD_STARTED) {
        self->m_failed = false;
        self->m_startedAddress = url;
    } else if (event == WEBKIT_LOAD_COMMITTED && self->LoadQueuedAddress()) {
        // The page that committed is replaced at once: it was never the one asked for last.
    } else if (event == WEBKIT_LOAD_COMMITTED) {
        self->m_events.OnNavigateComplete2(url);
        WebKitWebResource* resource = webkit_web_view_get_main_resource(view);
        WebKitURIResponse* response = resource ? webkit_web_resource_get_response(resource) : nullptr;
        guint status = response ? webkit_uri_response_get_status_code(response) : 0;
        if (status >= 400) {
            self->m_failed = true;
            self->m_events.OnNavigateError(url, int(status));
        } else if (url == kBlankAddress && !self->m_startedAddress.empty() && self->m_startedAddress != kBlankAddress) {
            // WebKit refuses some addresses (ports it never connects to) without any error: it
            // shows a blank page in their place. That is a failed navigation like any other.
            self->m_failed = true;
            self->m_events.OnNavigateError(self->m_startedAddress, 0);
        }
    } else if (event == WEBKIT_LOAD_FINISHED && !self->m_failed) {
        self->m_events.OnDocumentComplete(url);
    }
    --self->m_eventDepth;
}

gboolean WebKitBrowser::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data)
{
    auto* self = static_cast<WebKitBrowser*>(data);
    if (self->LoadQueuedAddress())
        return FALSE;
    // A load replaced by the next one, or handed to a download, is no failure to report.
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)
        || g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)
        || g_error_matches(error, WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD))
        return FALSE;
    self->m_failed = true;
    self->m_navigatedInEvent = false;
    ++self->m_eventDepth;
    self->m_events.OnNavigateError(uri ? uri : "", 0);
    --self->m_eventDepth;
    // When the handler went on to a page of its own, WebKit's error page must not replace it.
    return self->m_navigatedInEvent ? TRUE : FALSE;
}

gboolean WebKitBrowser::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
    gpointer data)
{
    auto* self = static_cast<WebKitBrowser*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
        WebKitURIRequest* request = webkit_navigation_action_get_request(action);
        const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
        ++self->m_eventDepth;
        self->m_events.OnBeforeNavigate2(uri ? uri : "");
        --self->m_eventDepth;
    }
    return FALSE; // WebKit's own decision stands
}

GtkWidget* WebKitBrowser::OnCreate(WebKitWebView* view, WebKitNavigationAction*, gpointer data)
{
    auto* self = static_cast<WebKitBrowser*>(data);
    // The sink keeps only the latest pop-up: the one before it is closed.
    if (self->m_sinkView) {
        g_signal_handlers_disconnect_by_data(self->m_sinkView, self);
        gtk_widget_destroy(self->m_sinkView);
        self->m_sinkView = nullptr;
    }
    GtkWidget* sink = webkit_web_view_new_with_related_view(view);
    self->m_sinkView = sink;
    gtk_widget_set_size_request(sink, 200, 200);
    gtk_container_add(GTK_CONTAINER(self->m_sinkWindow), sink);
    g_signal_connect(sink, "create", G_CALLBACK(OnCreate), self);
    g_signal_connect(sink, "script-dialog", G_CALLBACK(OnScriptDialog), self);
    return sink;
}

gboolean WebKitBrowser::OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer)
{
    // Nobody is there to answer: a confirmation is refused and a prompt left empty.
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
        webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
        break;
    default:
        break;
    }
    return TRUE;
}

gboolean WebKitBrowser::OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer)
{
    return TRUE;
}

void WebKitBrowser::OnResponsiveChanged(WebKitWebView* view, GParamSpec*, gpointer)
{
    // A page caught in an endless script would keep its process, and with it every later page of
    // the same site, from ever painting again: end that process, and the next load starts afresh.
    if (!webkit_web_view_get_is_web_process_responsive(view))
        webkit_web_view_terminate_web_process(view);
}

void WebKitBrowser::OnProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data)
{
    auto* self = static_cast<WebKitBrowser*>(data);
    self->m_processGone = true;
    self->m_relaunching = false;
    self->m_events.OnRendererGone();
}

} // namespace qor::platform
