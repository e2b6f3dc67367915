#include "platform/linux/PangoTextPainter.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace qor::platform {

namespace {

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct FontDescriptionFree {
    void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
struct FontMetricsUnref {
    void operator()(PangoFontMetrics* m) const { pango_font_metrics_unref(m); }
};

void SetColor(cairo_t* cr, uint32_t color)
{
    cairo_set_source_rgb(cr, (color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, ((color >> 16) & 0xFF) / 255.0);
}

int32_t Pixels(int units)
{
    return static_cast<int32_t>(std::lround(static_cast<double>(units) / PANGO_SCALE));
}

// The default size of a font whose height is left open: 12 points at 96 dots per inch.
constexpr int kDefaultPixelSize = 16;

} // namespace

struct PangoTextPainter::Owned {
    std::unique_ptr<PangoContext, ObjectUnref> context;
    std::unique_ptr<PangoLayout, ObjectUnref> layout;
    std::unique_ptr<PangoFontDescription, FontDescriptionFree> font;
};

PangoTextPainter::PangoTextPainter()
    : m_owned(std::make_unique<Owned>())
{
    m_owned->context.reset(pango_font_map_create_context(pango_cairo_font_map_get_default()));
    m_owned->layout.reset(pango_layout_new(m_owned->context.get()));
    pango_layout_set_single_paragraph_mode(m_owned->layout.get(), TRUE);
    pango_layout_set_width(m_owned->layout.get(), -1);
}

PangoTextPainter::~PangoTextPainter() = default;

FontMetrics PangoTextPainter::SetFont(const FontSpec& wanted)
{
    std::unique_ptr<PangoFontDescription, FontDescriptionFree> font(pango_font_description_new());
    pango_font_description_set_family(font.get(), wanted.faceName.empty() ? "Sans" : wanted.faceName.c_str());
    const int weight = wanted.weight <= 0 ? PANGO_WEIGHT_NORMAL : std::clamp(wanted.weight, 100, 1000);
    pango_font_description_set_weight(font.get(), static_cast<PangoWeight>(weight));
    pango_font_description_set_style(font.get(), wanted.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    const int pixelSize = wanted.height == 0 ? kDefaultPixelSize : std::abs(wanted.height);
    pango_font_description_set_absolute_size(font.get(), pixelSize * PANGO_SCALE);

    auto measure = [this, &font] {
        std::unique_ptr<PangoFontMetrics, FontMetricsUnref> metrics(
            pango_context_get_metrics(m_owned->context.get(), font.get(), nullptr));
        const int ascent = pango_font_metrics_get_ascent(metrics.get());
        const int descent = pango_font_metrics_get_descent(metrics.get());
        return std::pair { ascent + descent, pango_font_metrics_get_approximate_char_width(metrics.get()) };
    };
    auto [cell, charWidth] = measure();
    if (wanted.height > 0 && cell > 0) {
        // A positive height asks for the cell height: scale the character size to it.
        const double size = static_cast<double>(pixelSize) * pixelSize * PANGO_SCALE / (static_cast<double>(cell) / PANGO_SCALE);
        pango_font_description_set_absolute_size(font.get(), size);
        std::tie(cell, charWidth) = measure();
    }

    pango_layout_set_font_description(m_owned->layout.get(), font.get());
    PangoAttrList* attributes = pango_attr_list_new();
    if (wanted.underline)
        pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    pango_layout_set_attributes(m_owned->layout.get(), attributes);
    pango_attr_list_unref(attributes);
    m_owned->font = std::move(font);
    m_layoutText.clear();
    pango_layout_set_text(m_owned->layout.get(), "", 0);

    m_metrics = { static_cast<int32_t>(std::ceil(static_cast<double>(cell) / PANGO_SCALE)), Pixels(charWidth) };
    return m_metrics;
}

PangoLayout* PangoTextPainter::Layout(std::string_view text)
{
    if (text != m_layoutText) {
        m_layoutText.assign(text);
        pango_layout_set_text(m_owned->layout.get(), m_layoutText.data(), static_cast<int>(m_layoutText.size()));
    }
    return m_owned->layout.get();
}

void PangoTextPainter::FillRect(const PixelRect& rect, uint32_t color)
{
    if (!m_cr)
        return;
    cairo_save(m_cr);
    SetColor(m_cr, color);
    cairo_rectangle(m_cr, rect.left, rect.top, rect.Width(), rect.Height());
    cairo_fill(m_cr);
    cairo_restore(m_cr);
}

void PangoTextPainter::DrawText(const PixelRect& clip, int32_t x, std::string_view text, uint32_t textColor,
    uint32_t backColor)
{
    if (!m_cr)
        return;
    PangoLayout* layout = Layout(text);
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    if (x >= clip.right || x + width <= clip.left)
        return; // wholly outside: nothing to lay down
    cairo_save(m_cr);
    cairo_rectangle(m_cr, clip.left, clip.top, clip.Width(), clip.Height());
    cairo_clip(m_cr);
    SetColor(m_cr, backColor);
    cairo_rectangle(m_cr, x, clip.top, width, std::max(height, m_metrics.height));
    cairo_fill(m_cr);
    SetColor(m_cr, textColor);
    cairo_move_to(m_cr, x, clip.top);
    pango_cairo_show_layout(m_cr, layout);
    cairo_restore(m_cr);
}

int32_t PangoTextPainter::TextWidth(std::string_view text)
{
    int width = 0;
    pango_layout_get_pixel_size(Layout(text), &width, nullptr);
    return width;
}

} // namespace qor::platform
