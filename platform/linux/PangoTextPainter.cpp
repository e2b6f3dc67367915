/*
 * Lays out and draws single-line text with Pango on whichever cairo context SetTarget points it
 * at. SetFont builds the font description and attribute list that every new layout takes, measures
 * the cell, and empties both caches. DrawText fetches a layout from a small least-recently-used
 * cache keyed by text. When the text is wider than the visible span, it is rendered once to a
 * cached offscreen surface of the target's kind and then only copied at each new x. TextWidth
 * measures without disturbing the draw cache.
 */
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
    // Colours are packed with red in the low byte, green in the next and blue in the third:
    // 0x0000FF is red and 0xFF0000 is blue.
    cairo_set_source_rgb(cr, (color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, ((color >> 16) & 0xFF) / 255.0);
}

int32_t Pixels(int units)
{
    // Pango units are 1/PANGO_SCALE of a pixel, rounded to the nearest pixel: 10752 units is 10.5
    // px, which lround makes 11.
    return static_cast<int32_t>(std::lround(static_cast<double>(units) / PANGO_SCALE));
}

// The text's box in its back colour, then the text, with its top left corner at (x, y).
void LayDown(cairo_t* cr, PangoLayout* layout, int32_t x, int32_t y, int width, int height, uint32_t textColor,
    uint32_t backColor)
{
    SetColor(cr, backColor);
    // The box is filled first, so the text's background is opaque wherever the glyphs leave gaps,
    // with no separate clear.
    cairo_rectangle(cr, x, y, width, height);
    cairo_fill(cr);
    SetColor(cr, textColor);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
}

// The default size of a font whose height is left open: 12 points at 96 dots per inch.
constexpr int kDefaultPixelSize = 16;

} // namespace

struct AttrListUnref {
    void operator()(PangoAttrList* list) const { pango_attr_list_unref(list); }
};

// The context and attribute list feed every layout NewLayout makes; font stays null until the
// first SetFont.
struct PangoTextPainter::Owned {
    GObjectPtr<PangoContext> context;
    GObjectPtr<PangoLayout> scratch; // measures texts that are not drawn
    std::unique_ptr<PangoFontDescription, FontDescriptionFree> font;
    std::unique_ptr<PangoAttrList, AttrListUnref> attributes;
};

// lastUse holds the value of m_uses at the last hit. When the cache is full, the entry with the
// smallest value is the one replaced.
struct PangoTextPainter::Cached {
    std::string text;
    GObjectPtr<PangoLayout> layout;
    uint64_t lastUse = 0;
};

struct SurfaceDestroy {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};

// Matched on text, both colours, device and surface type, because a surface made similar to one
// target is kept only for targets of the same kind on the same display.
struct PangoTextPainter::Picture {
    std::string text;
    uint32_t textColor = 0;
    uint32_t backColor = 0;
    cairo_device_t* device = nullptr; // the target's display; a picture serves targets on the same one
    cairo_surface_type_t type = CAIRO_SURFACE_TYPE_IMAGE;
    std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface;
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
    // Single-paragraph mode with width -1 means newlines do not break lines and nothing wraps, so
    // the layout always stays one line.
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_width(layout, -1);
    if (m_owned->font)
        pango_layout_set_font_description(layout, m_owned->font.get());
    // The layout keeps its own reference on the list, so SetFont can replace m_owned->attributes
    // while layouts made earlier still exist.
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
    // Only the clip's horizontal span is kept; DrawText uses it to skip texts that would fall
    // outside what gets painted.
    cairo_clip_extents(cr, &left, &top, &right, &bottom);
    m_targetLeft = static_cast<int32_t>(std::floor(left));
    m_targetRight = static_cast<int32_t>(std::ceil(right));
}

FontMetrics PangoTextPainter::SetFont(const FontSpec& wanted)
{
    std::unique_ptr<PangoFontDescription, FontDescriptionFree> font(pango_font_description_new());
    pango_font_description_set_family(font.get(), wanted.faceName.empty() ? "Sans" : wanted.faceName.c_str());
    // A weight of 0 or less means normal; any other weight is clamped to 100..1000, so 50 becomes
    // 100 and 1200 becomes 1000.
    const int weight = wanted.weight <= 0 ? PANGO_WEIGHT_NORMAL : std::clamp(wanted.weight, 100, 1000);
    pango_font_description_set_weight(font.get(), static_cast<PangoWeight>(weight));
    pango_font_description_set_style(font.get(), wanted.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // A height of 0 takes the 16 px default. Any other height starts from its absolute value as
    // the character size, so -14 gives 14 px.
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
    // Layouts and pictures made with the old font would measure and draw it, so both caches are
    // emptied.
    m_cache.clear();
    m_pictures.clear();

    // The cell height is rounded up so a fractional cell is never cut: 18.2 px becomes 19.
    m_metrics = { static_cast<int32_t>(std::ceil(static_cast<double>(cell) / PANGO_SCALE)), Pixels(charWidth) };
    return m_metrics;
}

PangoLayout* PangoTextPainter::DrawLayout(std::string_view text)
{
    // m_uses counts every lookup, giving each hit a fresh stamp for the least-recently-used
    // choice.
    ++m_uses;
    auto cached = std::find_if(m_cache.begin(), m_cache.end(), [text](const Cached& c) { return c.text == text; });
    if (cached == m_cache.end()) {
        // A new layout is added until kCachedLayouts entries exist. After that, the least recently
        // used entry is reused with its text replaced.
        if (m_cache.size() < kCachedLayouts) {
            m_cache.push_back({ {}, GObjectPtr<PangoLayout>(NewLayout()), 0 });
            cached = m_cache.end() - 1;
        } else {
            cached = std::min_element(m_cache.begin(), m_cache.end(),
                [](const Cached& a, const Cached& b) { return a.lastUse < b.lastUse; });
        }
        cached->text.assign(text);
        // Only a miss sets the text, which makes Pango lay it out again; a hit returns a layout
        // that is already shaped.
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

cairo_surface_t* PangoTextPainter::TextPicture(std::string_view text, PangoLayout* layout, int width, int height,
    uint32_t textColor, uint32_t backColor)
{
    // Pictures are made similar to the current target, so they share its surface type and device.
    cairo_surface_t* target = cairo_get_target(m_cr);
    cairo_device_t* device = cairo_surface_get_device(target);
    const cairo_surface_type_t type = cairo_surface_get_type(target);
    ++m_uses;
    auto kept = std::find_if(m_pictures.begin(), m_pictures.end(), [&](const Picture& p) {
        return p.device == device && p.type == type && p.textColor == textColor && p.backColor == backColor
            && p.text == text;
    });
    if (kept == m_pictures.end()) {
        std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface(
            cairo_surface_create_similar(target, CAIRO_CONTENT_COLOR, width, height));
        // A surface that fails returns null, and DrawText then lays the text down directly.
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
            return nullptr;
        cairo_t* cr = cairo_create(surface.get());
        LayDown(cr, layout, 0, 0, width, height, textColor, backColor);
        cairo_destroy(cr);
        // When the cache is full, the least recently used picture is overwritten, and its old
        // surface is destroyed when its unique_ptr is replaced.
        if (m_pictures.size() < kCachedPictures) {
            m_pictures.emplace_back();
            kept = m_pictures.end() - 1;
        } else {
            kept = std::min_element(m_pictures.begin(), m_pictures.end(),
                [](const Picture& a, const Picture& b) { return a.lastUse < b.lastUse; });
        }
        *kept = { std::string(text), textColor, backColor, device, type, std::move(surface), 0 };
    }
    kept->lastUse = m_uses;
    return kept->surface.get();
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
    // The box is at least one font cell tall, so a text with shorter glyph extents still covers
    // the band's whole line.
    height = std::max(height, m_metrics.height);
    const int32_t left = std::max(clip.left, m_targetLeft);
    const int32_t right = std::min(clip.right, m_targetRight);
    // The visible span is the clip intersected with the target's clip. For example, with a span of
    // 0..300, a 400-wide text at x -500 ends at -100 and is skipped.
    if (x >= right || x + width <= left)
        return; // wholly outside: nothing to lay down
    cairo_save(m_cr);
    cairo_rectangle(m_cr, clip.left, clip.top, clip.Width(), clip.Height());
    cairo_clip(m_cr);
    // A picture is used only when the text is wider than the visible span, so it will be shown
    // again as it moves, and only when it is no larger than kPictureMaxPixels. The int64_t keeps
    // width × height from overflowing.
    const bool strip = right - left < width && width > 0 && int64_t(width) * height <= kPictureMaxPixels;
    cairo_surface_t* picture = strip ? TextPicture(text, layout, width, height, textColor, backColor) : nullptr;
    if (picture) {
        // The picture is placed at x and filled over its own rectangle, still limited by the clip
        // set above.
        cairo_set_source_surface(m_cr, picture, x, clip.top);
        cairo_rectangle(m_cr, x, clip.top, width, height);
        cairo_fill(m_cr);
    } else {
        LayDown(m_cr, layout, x, clip.top, width, height, textColor, backColor);
    }
    cairo_restore(m_cr);
}

int32_t PangoTextPainter::TextWidth(std::string_view text)
{
    auto cached = std::find_if(m_cache.begin(), m_cache.end(), [text](const Cached& c) { return c.text == text; });
    // A text already in the draw cache is measured from its layout. Any other text goes through
    // the scratch layout, so measuring does not push drawn texts out of the cache.
    PangoLayout* layout = cached != m_cache.end() ? cached->layout.get() : m_owned->scratch.get();
    if (layout == m_owned->scratch.get())
        pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    int width = 0;
    // The logical width, in Pango units, is rounded to whole pixels.
    pango_layout_get_size(layout, &width, nullptr);
    return Pixels(width);
}

} // namespace qor::platform
