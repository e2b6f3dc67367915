/*
 * Finds top-level X11 windows by title, posts the program's client messages to them, raises them
 * and finds which process owns the input focus. Each instance works on one display: the one it is
 * given, or the default display, which it opens and closes itself. X calls that walk or touch
 * windows run under an ErrorTrap, so errors about windows that vanished meanwhile are dropped.
 * DecodeWindowMessage is the receiving side of Post: it unpacks the three longs Post packs.
 */
#include "platform/linux/gui/X11TopLevels.h"

#include "platform/SaverProtocol.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <memory>

namespace qor::platform {

namespace {

// Frees Xlib-allocated buffers held by unique_ptr, skipping null.
struct XFreeDeleter {
    void operator()(void* data) const
    {
        if (data)
            XFree(data);
    }
};

// Reparenting window managers put a client's window a level or two below its frame.
constexpr int kSearchDepth = 3;

// Returning 0 discards each error while a trap is installed.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// Windows come and go while the tree is walked; an error about one that just went means nothing.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display)
        : m_display(display)
        , m_previous(XSetErrorHandler(&IgnoreErrors))
    {
    }
    // The sync comes first, so errors from requests made under the trap still reach IgnoreErrors
    // rather than the previous handler.
    ~ErrorTrap()
    {
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

private:
    Display* m_display;
    XErrorHandler m_previous;
};

} // namespace

// When the default display cannot be opened, m_display stays null and every lookup returns 0 or
// false.
X11TopLevels::X11TopLevels(Display* display)
    : m_display(display)
{
    if (!m_display) {
        m_display = XOpenDisplay(nullptr);
        m_owned = m_display != nullptr;
    }
}

X11TopLevels::~X11TopLevels()
{
    if (m_owned)
        XCloseDisplay(m_display);
}

// Prefers _NET_WM_NAME as UTF-8, up to 1024 32-bit units, then falls back to WM_NAME; empty when a
// window has neither.
std::string X11TopLevels::WindowTitle(Display* display, Window window)
{
    Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data)
            == Success
        && data) {
        std::unique_ptr<unsigned char, XFreeDeleter> owned(data);
        // At format 8, count is the byte length.
        if (type == utf8 && format == 8)
            return std::string(reinterpret_cast<char*>(data), count);
    }
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        std::unique_ptr<char, XFreeDeleter> owned(name);
        return name;
    }
    return {};
}

// Each level's children are all compared by title before any is searched below, so a shallower
// match wins; depth 3 reaches the root's great-grandchildren.
Window X11TopLevels::FindBelow(Window parent, std::string_view title, int depth) const
{
    Window root = 0, parentOut = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(m_display, parent, &root, &parentOut, &children, &count))
        return 0;
    std::unique_ptr<Window, XFreeDeleter> owned(children);
    for (unsigned int i = 0; i < count; ++i) {
        if (WindowTitle(m_display, children[i]) == title)
            return children[i];
    }
    // At depth 1 only the direct children are checked.
    if (depth <= 1)
        return 0;
    for (unsigned int i = 0; i < count; ++i) {
        if (Window found = FindBelow(children[i], title, depth - 1))
            return found;
    }
    return 0;
}

Window X11TopLevels::Find(std::string_view title) const
{
    if (!m_display)
        return 0;
    // One trap spans the whole walk.
    ErrorTrap trap(m_display);
    return FindBelow(DefaultRootWindow(m_display), title, kSearchDepth);
}

// Matches only 32-bit client messages of the program's atom; any other event gives none.
std::optional<X11WindowMessage> DecodeWindowMessage(const XEvent& event)
{
    if (event.type != ClientMessage || event.xclient.format != 32
        || event.xclient.message_type != XInternAtom(event.xclient.display, kX11MessageAtom, False))
        return std::nullopt;
    return X11WindowMessage { uint32_t(event.xclient.data.l[0]), WPARAM(event.xclient.data.l[1]),
        LPARAM(event.xclient.data.l[2]) };
}

bool X11TopLevels::Post(Window window, uint32_t message, WPARAM wParam, LPARAM lParam) const
{
    if (!m_display || !window)
        return false;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, kX11MessageAtom, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(message);
    event.xclient.data.l[1] = long(wParam);
    event.xclient.data.l[2] = long(lParam);
    ErrorTrap trap(m_display);
    // True means the event was sent, not that the receiver acted on it.
    Status sent = XSendEvent(m_display, window, False, NoEventMask, &event);
    XFlush(m_display);
    return sent != 0;
}

bool X11TopLevels::Raise(Window window) const
{
    if (!m_display || !window)
        return false;
    ErrorTrap trap(m_display);
    // Maps the window if it is unmapped and raises it. Errors are ignored, so this reports true
    // once a display and window exist.
    XMapRaised(m_display, window);
    XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
    XFlush(m_display);
    return true;
}

// Walks up at most eight levels from the focus window to the first one carrying _NET_WM_PID; 0
// when the focus is None, PointerRoot or the root, or when no such window is found.
uint32_t X11TopLevels::FocusOwnerProcess() const
{
    if (!m_display)
        return 0;
    ErrorTrap trap(m_display);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    Atom pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
    Window root = DefaultRootWindow(m_display);
    // The focus may rest on a child of the window that carries the owner's process id.
    for (int level = 0; focus > PointerRoot && focus != root && level < 8; ++level) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, focus, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                &data)
                == Success
            && data) {
            std::unique_ptr<unsigned char, XFreeDeleter> owned(data);
            // Xlib hands 32-bit format data back as an array of unsigned long.
            if (format == 32 && count == 1)
                return uint32_t(*reinterpret_cast<unsigned long*>(data));
        }
        Window rootOut = 0, parent = 0;
        Window* children = nullptr;
        unsigned int childCount = 0;
        if (!XQueryTree(m_display, focus, &rootOut, &parent, &children, &childCount))
            break;
        // Only the parent is used, so the child list is freed at once.
        if (children)
            XFree(children);
        focus = parent;
    }
    return 0;
}

} // namespace qor::platform
