#pragma once

#include "platform/PixelRect.h"
#include "platform/win32/gui/GdiTextPainter.h"

#include <windows.h>

#include <functional>

namespace qor::platform::win32 {

// The child window the marquee band is shown in. Each paint draws the whole band into a memory
// bitmap first and copies it to the screen in one step, so a moving caption never flickers.
class GdiBandWindow {
public:
    using Paint = std::function<void(TextPainter&)>;

    GdiBandWindow() = default;
    ~GdiBandWindow();
    GdiBandWindow(const GdiBandWindow&) = delete;
    GdiBandWindow& operator=(const GdiBandWindow&) = delete;

    // Measures fonts before the band is shown.
    TextPainter& Painter() { return m_painter; }
    // Places the band at `rect` of `parent` (window coordinates), creating it the first time.
    void Show(HWND parent, const PixelRect& rect, Paint paint);
    void Invalidate();
    HWND Handle() const { return m_window; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, ::WPARAM wParam, ::LPARAM lParam);
    void OnPaint();

    HWND m_window = nullptr;
    PixelRect m_rect;
    GdiTextPainter m_painter;
    Paint m_paint;
};

} // namespace qor::platform::win32
