#pragma once

#include "platform/TextPainter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoFontDescription PangoFontDescription;

namespace qor::platform {

// Text through Pango onto a Cairo surface. The font and the layouts of the last texts drawn are
// kept between paints (kCachedLayouts of them, the least recently drawn one replaced first), so a
// band that draws the same pieces tick after tick lays each out once; a text only measured is laid
// out in a scratch layout and not kept. A text drawn into a strip narrower than itself (the column
// a moving band brings in) is drawn once whole into a picture kept beside the target (on the X
// server for a window), and each strip is then a copy from it: a tick sends no glyphs. The surface
// is the caller's, given for each paint.
class PangoTextPainter final : public TextPainter {
public:
    static constexpr size_t kCachedLayouts = 64;
    static constexpr size_t kCachedPictures = 4;
    static constexpr int kPictureMaxPixels = 1 << 20; // larger texts are drawn glyph by glyph

    PangoTextPainter();
    ~PangoTextPainter() override;
    PangoTextPainter(const PangoTextPainter&) = delete;
    PangoTextPainter& operator=(const PangoTextPainter&) = delete;

    // The surface of the next paints; borrowed, not owned. Texts wholly outside its clip are
    // not laid down at all.
    void SetTarget(cairo_t* cr);

    FontMetrics SetFont(const FontSpec& font) override;
    void FillRect(const PixelRect& rect, uint32_t color) override;
    void DrawText(const PixelRect& clip, int32_t x, std::string_view text, uint32_t textColor,
        uint32_t backColor) override;
    int32_t TextWidth(std::string_view text) override;

private:
    struct Owned;
    struct Cached;
    struct Picture;
    // The kept layout of `text`, laid out now if it was not kept.
    PangoLayout* DrawLayout(std::string_view text);
    PangoLayout* NewLayout() const;
    // The text on its back colour, `width` x `height` from its top left corner, in a surface like
    // the target's; drawn now if it was not kept. Null when the target cannot make one.
    cairo_surface_t* TextPicture(std::string_view text, PangoLayout* layout, int width, int height,
        uint32_t textColor, uint32_t backColor);

    std::unique_ptr<Owned> m_owned;
    std::vector<Cached> m_cache;
    std::vector<Picture> m_pictures;
    uint64_t m_uses = 0;
    cairo_t* m_cr = nullptr;
    int32_t m_targetLeft = 0; // the target's clip, horizontally
    int32_t m_targetRight = 0;
    FontMetrics m_metrics;
};

} // namespace qor::platform
