#include "platform/linux/PangoTextPainter.h"

#include "platform/linux/GObjectPtr.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace qor::platform {

namespace {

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

struct AttrListUnref {
    void operator()(PangoAttrList* list) const { pango_attr_list_unref(list); }
};

struct PangoTextPainter::Owned {
    GObjectPtr<PangoContext> context;
    GObjectPtr<PangoLayout> scratch; // measures texts that are not drawn
    std::unique_ptr<PangoFontDescription, FontDescriptionFree> font;
    std::unique_ptr<PangoAttrList, AttrListUnref> attributes;
};

struct PangoTextPainter::Cached {
    std::string text;
    GObjectPtr<PangoLayout> layout;
    uint64_t lastUse = 0;
};

PangoTextPainter::PangoTextPainter()
    : m_owned(std::make_unique<Owned>())
{
    m_owned->context.reset(pango_font_map_create_context(pango_cairo_font_map_get_default()));
    m_owned->attributes.reset(pango_attr_list_new());
    m_owned->scratch.reset(NewLayout());
}

PangoLayout* PangoTextPainter::NewLayout() const
{
    PangoLayout* layout = pango_layout_new(m_owned->context.get());
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_width(layout, -1);
    if (m_owned->font)
        pango_layout_set_font_description(layout, m_owned->font.get());
    pango_layout_set_attributes(layout, m_owned->attributes.get());
    return layout;
}

PangoTextPainter::~PangoTextPainter() = default;

void PangoTextPainter::SetTarget(cairo_t* cr)
{
    m_cr = cr;
    if (!cr)
        return;
    double left = 0, top = 0, right = 0, bottom = 0;
    cairo_clip_extents(cr, &left, &top, &right, &bottom);
    m_targetLeft = static_cast<int32_t>(std::floor(left));
    m_targetRight = static_cast<int32_t>(std::ceil(right));
}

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

    m_owned->attributes.reset(pango_attr_list_new());
    if (wanted.underline)
        pango_attr_list_insert(m_owned->attributes.get(), pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    m_owned->font = std::move(font);
    m_owned->scratch.reset(NewLayout());
    m_cache.clear();

    m_metrics = { static_cast<int32_t>(std::ceil(static_cast<double>(cell) / PANGO_SCALE)), Pixels(charWidth) };
    return m_metrics;
}

PangoLayout* PangoTextPainter::DrawLayout(std::string_view text)
{
    ++m_uses;
    auto cached = std::find_if(m_cache.begin(), m_cache.end(), [text](const Cached& c) { return c.text == text; });
    if (cached == m_cache.end()) {
        if (m_cache.size() < kCachedLayouts) {
            m_cache.push_back({ {}, GObjectPtr<PangoLayout>(NewLayout()), 0 });
            cached = m_cache.end() - 1;
        } else {
            cached = std::min_element(m_cache.begin(), m_cache.end(),
                [](const Cached& a, const Cached& b) { return a.lastUse < b.lastUse; });
        }
        cached->text.assign(text);
        pango_layout_set_text(cached->layout.get(), cached->text.data(), static_cast<int>(cached->text.size()));
    }
    cached->lastUse = m_uses;
    return cached->layout.get();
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
    PangoLayout* layout = DrawLayout(text);
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    if (x >= std::min(clip.right, m_targetRight) || x + width <= std::max(clip.left, m_targetLeft))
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
    auto cached = std::find_if(m_cache.begin(), m_cache.end(), [text](const Cached& c) { return c.text == text; });
    PangoLayout* layout = cached != m_cache.end() ? cached->layout.get() : m_owned->scratch.get();
    if (layout == m_owned->scratch.get())
        pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    int width = 0;
    pango_layout_get_size(layout, &width, nullptr);
    return Pixels(width);
}

} // namespace qor::platform
