#pragma once

#include "platform/TextPainter.h"

#include <memory>
#include <string>

typedef struct _cairo cairo_t;
typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoFontDescription PangoFontDescription;

namespace qor::platform {

// Text through Pango onto a Cairo surface. The font and the laid-out line are kept between
// paints (a line is laid out again only when its text changes); the surface is the caller's,
// given for each paint.
class PangoTextPainter final : public TextPainter {
public:
    PangoTextPainter();
    ~PangoTextPainter() override;
    PangoTextPainter(const PangoTextPainter&) = delete;
    PangoTextPainter& operator=(const PangoTextPainter&) = delete;

    // The surface of the next paints; borrowed, not owned.
    void SetTarget(cairo_t* cr) { m_cr = cr; }

    FontMetrics SetFont(const FontSpec& font) override;
    void FillRect(const PixelRect& rect, uint32_t color) override;
    void DrawText(const PixelRect& clip, int32_t x, std::string_view text, uint32_t textColor,
        uint32_t backColor) override;
    int32_t TextWidth(std::string_view text) override;

private:
    PangoLayout* Layout(std::string_view text);

    struct Owned;
    std::unique_ptr<Owned> m_owned;
    cairo_t* m_cr = nullptr;
    std::string m_layoutText;
    FontMetrics m_metrics;
};

} // namespace qor::platform
