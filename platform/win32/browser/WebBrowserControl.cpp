#include "platform/win32/browser/WebBrowserControl.h"

#include "platform/DebugOutput.h"
#include "platform/win32/ModuleFile.h"
#include "platform/win32/WideText.h"
#include "platform/win32/browser/BrowserEmulation.h"
#include "platform/win32/browser/ComBstr.h"
#include "platform/win32/browser/ComVariant.h"
#include "platform/win32/browser/DocumentScript.h"
#include "platform/win32/browser/ExternalDispatch.h"

#include <shlwapi.h>
#include <urlmon.h>
#include <wininet.h>

#include <filesystem>

namespace qor::platform::win32 {

namespace {

constexpr wchar_t kBlankAddress[] = L"about:blank";
// Cookies a site sends are kept for this process only (the system's value; mingw-w64 lacks it).
constexpr DWORD kSuppressCookiePersist = 3;

ComPtr<IUnknown> NewSystemBrowserObject()
{
    ComPtr<IUnknown> control;
    CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
        reinterpret_cast<void**>(control.Out()));
    return control;
}

// What the process asks of the engine before its first control: the newest document mode for
// this program, no clicks on navigation, and cookies kept or not.
void PrepareEngine(SiteData siteData)
{
    const std::wstring program = std::filesystem::path(ExecutableFileName()).filename().wstring();
    std::unique_ptr<Registry> registry = CreateSystemRegistry();
    if (program.empty() || !registry || !RequestModernDocumentMode(*registry, Utf8FromWide(program)))
        WriteDebugOutput("{QOR} - the browser's document mode could not be chosen: pages show in its old mode");
    CoInternetSetFeatureEnabled(FEATURE_DISABLE_NAVIGATION_SOUNDS, SET_FEATURE_ON_PROCESS, TRUE);
    if (siteData == SiteData::PerRun) {
        // The system keeps the cache and the sites' storage for every program alike; what this
        // process can choose is that the cookies it receives end with it.
        DWORD suppress = kSuppressCookiePersist;
        InternetSetOptionW(nullptr, INTERNET_OPTION_SUPPRESS_BEHAVIOR, &suppress, sizeof suppress);
    }
}

} // namespace

std::unique_ptr<BrowserControl> CreateWebBrowserControl(HWND parent, BrowserEvents& events, SiteData siteData)
{
    PrepareEngine(siteData);
    return WebBrowserControl::Create(parent, events, &NewSystemBrowserObject);
}

std::unique_ptr<WebBrowserControl> WebBrowserControl::Create(HWND parent, BrowserEvents& events,
    const BrowserObjectFactory& factory)
{
    std::unique_ptr<WebBrowserControl> self(new WebBrowserControl());
    if (!self->m_ole.Ready())
        return nullptr;
    self->m_external = ComPtr<IDispatch>::Adopt(ExternalDispatch::New());

    // Pop-ups land in this one; it is never shown, and the windows its own pages open are refused.
    HostedBrowser::Options sink;
    sink.rect = { 0, 0, 200, 200 };
    sink.visible = false;
    sink.title = L"SinkWindow";
    sink.external = self->m_external.get();
    self->m_popupSink = HostedBrowser::Create(parent, sink, nullptr, factory);
    if (self->m_popupSink) {
        self->m_popupSink->Browser()->put_RegisterAsBrowser(VARIANT_TRUE);
        SetWindowPos(self->m_popupSink->Window(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    } else {
        WriteDebugOutput("{QOR} - no hidden browser for pop-ups: pages cannot open windows");
    }

    HostedBrowser::Options display;
    display.rect = { 250, 50, 850, 600 };
    display.title = L"Qorvane Screen Saver Control";
    display.external = self->m_external.get();
    display.events = &events;
    self->m_display = HostedBrowser::Create(parent, display, self.get(), factory);
    if (!self->m_display)
        return nullptr;
    return self;
}

WebBrowserControl::~WebBrowserControl()
{
    m_display.reset();
    m_popupSink.reset();
    m_external.Reset();
}

ComPtr<IDispatch> WebBrowserControl::NewWindowTarget()
{
    ComPtr<IDispatch> application;
    if (m_popupSink && FAILED(m_popupSink->Browser()->get_Application(application.Out())))
        application.Reset();
    return application;
}

std::wstring WebBrowserControl::AddressForLocation(const std::string& location)
{
    if (location.empty())
        return kBlankAddress;
    std::wstring wide = WideFromUtf8(location);
    size_t query = wide.rfind(L'?');
    if (PathIsURLW(wide.c_str()) || query == std::wstring::npos
        || GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES)
        return wide;
    // The control would take the query for part of the file's name.
    std::wstring path = wide.substr(0, query);
    wchar_t url[INTERNET_MAX_URL_LENGTH];
    DWORD size = INTERNET_MAX_URL_LENGTH;
    if (FAILED(UrlCreateFromPathW(path.c_str(), url, &size, 0)))
        return wide;
    return std::wstring(url, size) + wide.substr(query);
}

bool WebBrowserControl::Navigate(const std::string& location)
{
    ComBstr address(AddressForLocation(location));
    if (!address.get())
        return false;
    VARIANT empty;
    VariantInit(&empty);
    ++m_navigations;
    return SUCCEEDED(m_display->Browser()->Navigate(address.get(), &empty, &empty, &empty, &empty));
}

bool WebBrowserControl::Busy() const
{
    VARIANT_BOOL busy = VARIANT_FALSE;
    return SUCCEEDED(m_display->Browser()->get_Busy(&busy)) && busy != VARIANT_FALSE;
}

void WebBrowserControl::SetRect(const PixelRect& rect)
{
    m_display->SetRect(RECT { rect.left, rect.top, rect.right, rect.bottom });
}

void WebBrowserControl::SetVisible(bool visible)
{
    // Hiding keeps the control's size, so a page measured while hidden measures as it will show.
    if (HWND window = m_display->Window())
        ShowWindow(window, visible ? SW_SHOWNA : SW_HIDE);
}

void WebBrowserControl::EvaluateNumbers(const std::string& script, NumbersCallback done)
{
    ComPtr<IDispatch> document;
    Numbers numbers;
    if (SUCCEEDED(m_display->Browser()->get_Document(document.Out())) && document)
        numbers = EvaluateInDocument(document.get(), WideFromUtf8(script));
    if (done)
        done(std::move(numbers));
}

} // namespace qor::platform::win32
