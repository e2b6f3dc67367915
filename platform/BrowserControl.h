#pragma once

#include "platform/PageScript.h"
#include "platform/PixelRect.h"

#include <string>

namespace qor::platform {

// What the hosted browser reports, on the user-interface thread. Addresses are the browser's own
// (a local file shows as a "file://" address).
class BrowserEvents {
public:
    virtual ~BrowserEvents() = default;
    // A navigation of the page is about to start.
    virtual void OnBeforeNavigate2(const std::string& url) = 0;
    // The page's content started to arrive.
    virtual void OnNavigateComplete2(const std::string& url) = 0;
    // The page and everything it loads is there.
    virtual void OnDocumentComplete(const std::string& url) = 0;
    // The page cannot be shown: unreachable, refused, or answered with an HTTP error status.
    virtual void OnNavigateError(const std::string& url, int statusCode) = 0;
    // The process that rendered the page is gone; the view shows nothing until the next navigation.
    virtual void OnRendererGone() = 0;
};

// What the browser engine keeps of what sites store: cookies, local storage, IndexedDB, the cache.
enum class SiteData {
    Kept,   // in the user's own folder, so a page signed in once stays signed in on later runs
    PerRun, // in memory only: every run starts clean
};

// The browser engine that shows one page or image at a time. Pop-ups and new windows that a page
// opens are kept by the control in a hidden browser of its own and never appear; pages get no
// context menu, no scroll bars and no script dialogs, and reach the external object of
// "window.external" (a member whose name begins "xx" reads "Wibble").
class BrowserControl : public PageScript {
public:
    virtual ~BrowserControl() = default;

    // A web address or a local file path (optionally followed by "?" and a query). False when the
    // control refused the call.
    virtual bool Navigate(const std::string& location) = 0;
    virtual bool Busy() const = 0;
    // Position within the display window.
    virtual void SetRect(const PixelRect& rect) = 0;
    virtual void SetVisible(bool visible) = 0;
};

} // namespace qor::platform
