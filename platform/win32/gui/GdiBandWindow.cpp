/*
 * Shows a child window over the display window and paints it through a function the caller
 * supplies. Show stores the function and rectangle, creates the window the first time with a
 * back-pointer in GWLP_USERDATA, and then invalidates it. Procedure recovers the object from that
 * pointer. OnPaint renders into a MemorySurface, shifting the viewport so that drawing in
 * display-window coordinates lands on the bitmap, then copies it to the screen in one BitBlt.
 */
#include "platform/win32/gui/GdiBandWindow.h"

#include <algorithm>

namespace qor::platform::win32 {

namespace {

constexpr wchar_t kClassName[] = L"QorvaneMarqueeBand";

// A memory device context with a bitmap selected, both released with it.
class MemorySurface {
public:
    // Ready holds only when both objects were made and the bitmap was selected; the destructor
    // puts the old bitmap back before deleting anything.
    MemorySurface(HDC screen, int width, int height)
        : m_dc(CreateCompatibleDC(screen))
        , m_bitmap(CreateCompatibleBitmap(screen, width, height))
    {
        if (m_dc && m_bitmap)
            m_old = SelectObject(m_dc, m_bitmap);
    }
    ~MemorySurface()
    {
        if (m_old)
            SelectObject(m_dc, m_old);
        if (m_bitmap)
            DeleteObject(m_bitmap);
        if (m_dc)
            DeleteDC(m_dc);
    }
    MemorySurface(const MemorySurface&) = delete;
    MemorySurface& operator=(const MemorySurface&) = delete;

    bool Ready() const { return m_old != nullptr; }
    HDC Dc() const { return m_dc; }

private:
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old = nullptr;
};

} // namespace

// Clearing the back-pointer first means messages sent during destruction no longer reach this
// object.
GdiBandWindow::~GdiBandWindow()
{
    if (m_window && IsWindow(m_window)) {
        SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
        DestroyWindow(m_window);
    }
}

void GdiBandWindow::Show(HWND parent, const PixelRect& rect, Paint paint)
{
    m_paint = std::move(paint);
    m_rect = rect;
    // A zero or negative size becomes 1 pixel, so the window and its bitmap are never empty.
    const int width = std::max(rect.Width(), 1);
    const int height = std::max(rect.Height(), 1);
    if (!m_window) {
        WNDCLASSEXW windowClass {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &GdiBandWindow::Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = nullptr; // the display window decides the cursor
        windowClass.lpszClassName = kClassName;
        RegisterClassExW(&windowClass); // fails harmlessly once registered
        m_window = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE, rect.left, rect.top, width, height,
            parent, nullptr, windowClass.hInstance, nullptr);
        if (!m_window)
            return;
        // Set only after creation, so messages sent during CreateWindowExW find no object and go
        // to DefWindowProcW.
        SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    } else {
        // No repaint here: Invalidate follows.
        MoveWindow(m_window, rect.left, rect.top, width, height, FALSE);
    }
    Invalidate();
}

void GdiBandWindow::Invalidate()
{
    if (m_window)
        InvalidateRect(m_window, nullptr, FALSE);
}

void GdiBandWindow::OnPaint()
{
    PAINTSTRUCT paint {};
    HDC screen = BeginPaint(m_window, &paint);
    if (!screen)
        return;
    // The same clamp as Show, so the bitmap matches the window's size.
    const int width = std::max(m_rect.Width(), 1);
    const int height = std::max(m_rect.Height(), 1);
    MemorySurface surface(screen, width, height);
    if (surface.Ready() && m_paint) {
        // The paint speaks the display window's coordinates; the bitmap starts at the band's corner.
        SetViewportOrgEx(surface.Dc(), -m_rect.left, -m_rect.top, nullptr);
        m_painter.SetSurface(surface.Dc());
        m_paint(m_painter);
        m_painter.SetSurface(nullptr);
        SetViewportOrgEx(surface.Dc(), 0, 0, nullptr);
        BitBlt(screen, 0, 0, width, height, surface.Dc(), 0, 0, SRCCOPY);
    }
    EndPaint(m_window, &paint);
}

LRESULT CALLBACK GdiBandWindow::Procedure(HWND window, UINT message, ::WPARAM wParam, ::LPARAM lParam)
{
    auto* self = reinterpret_cast<GdiBandWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_ERASEBKGND:
        return 1; // every paint covers the band whole
    case WM_PAINT:
        if (self) {
            self->OnPaint();
            return 0;
        }
        break;
    case WM_NCDESTROY:
        if (self)
            self->m_window = nullptr; // gone with the display window
        break;
    case WM_NCHITTEST:
        return HTTRANSPARENT; // the mouse over the band is the display window's
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace qor::platform::win32
