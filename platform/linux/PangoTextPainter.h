#pragma once

#include "platform/TextPainter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoFontDescription PangoFontDescription;

namespace qor::platform {

// Text through Pango onto a Cairo surface. The font and the layouts of the last texts drawn are
// kept between paints (kCachedLayouts of them, the least recently drawn one replaced first), so a
// band that draws the same pieces tick after tick lays each out once; a text only measured is laid
// out in a scratch layout and not kept. The surface is the caller's, given for each paint.
class PangoTextPainter final : public TextPainter {
public:
    static constexpr size_t kCachedLayouts = 64;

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
    // The kept layout of `text`, laid out now if it was not kept.
    PangoLayout* DrawLayout(std::string_view text);
    PangoLayout* NewLayout() const;

    std::unique_ptr<Owned> m_owned;
    std::vector<Cached> m_cache;
    uint64_t m_uses = 0;
    cairo_t* m_cr = nullptr;
    int32_t m_targetLeft = 0; // the target's clip, horizontally
    int32_t m_targetRight = 0;
    FontMetrics m_metrics;
};

} // namespace qor::platform
