/*
 * Pure geometry and timing for the display browser, plus the scripts that fit an image document
 * into it. PlaceBrowser gives the starting rectangle, MovementEnabled and MovementTimerPeriod
 * decide whether and how often the movement tick fires, and each tick hands the current rectangle
 * to CBrowserMover::MoveBrowser, drawing from a RandomSource when placement is random. For images,
 * FitImage runs a measuring script, feeds its four numbers to ComputeImageFit and sends the result
 * back through ImageFitScript. The two scripts run one after the other, the second only from the
 * first one's answer.
 */
#include "saver/display/Placement.h"

#include "platform/PageScript.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace qor {

PixelRect PlaceBrowser(const PixelRect& bounds, int32_t defaultSize, bool preview)
{
    // Any size value other than the three reduced ones, kSizeFull included, returns the bounds
    // unchanged.
    const int32_t size = preview ? kSizeFull : defaultSize;
    const int32_t w0 = bounds.Width();
    const int32_t h0 = bounds.Height();
    int32_t w = 0;
    int32_t h = 0;
    switch (size) {
    case kSizeThreeQuarters:
        w = (3 * w0) / 4;
        h = (3 * h0) / 4;
        break;
    case kSizeHalf:
        w = w0 / 2;
        h = h0 / 2;
        break;
    case kSizeQuarter:
        w = w0 / 4;
        h = h0 / 4;
        break;
    default:
        return bounds;
    }
    // Centred on half the bounds' width and height, not on bounds.left or bounds.top: 1920 wide at
    // three quarters gives w 1440 and left 960 - 720 = 240.
    const int32_t left = w0 / 2 - w / 2;
    const int32_t top = h0 / 2 - h / 2;
    return { left, top, left + w, top + h };
}

uint32_t MovementTimerPeriod(int32_t movement, int32_t floatSpeed, int32_t randomSpeed)
{
    // Speeds outside 0..100 only come from a hand-edited store; keep the period positive.
    auto period = [](int32_t speed) { return (101 - std::clamp(speed, 0, 100)) * 50; };
    if (movement == kMoveFloat) {
        const int32_t p = period(floatSpeed);
        // Floating never runs faster than 100 ms, so speeds 99 and 100 share the same period.
        return static_cast<uint32_t>(p == 50 ? 100 : p);
    }
    if (movement == kMoveRandom)
        return static_cast<uint32_t>(period(randomSpeed));
    return 1000;
}

bool MovementEnabled(int32_t movement, int32_t defaultSize, bool preview)
{
    // A centred or full-size browser has nowhere to move, and a preview is always full size.
    return movement != kMoveCentred && defaultSize != kSizeFull && !preview;
}

int32_t CRandomGenerator::Next()
{
    m_state = m_state * 214013u + 2531011u;
    // Keeps bits 16 to 30 of the state, so every result lies in 0..32767.
    return static_cast<int32_t>((m_state >> 16) & 0x7FFF);
}

PixelRect CBrowserMover::MoveBrowser(const PixelRect& current, const PixelRect& bounds, int32_t movement,
    RandomSource& random)
{
    const int32_t w = current.Width();
    const int32_t h = current.Height();
    if (movement == kMoveFloat) {
        PixelRect next { current.left + m_nFloatDX, current.top + m_nFloatDY, current.right + m_nFloatDX,
            current.bottom + m_nFloatDY };
        // The step is applied first and the direction flips afterwards, so the returned rectangle
        // may touch the edge and the next tick moves it back by one pixel.
        if (m_nFloatDX > 0 && next.right >= bounds.right)
            m_nFloatDX = -1;
        else if (m_nFloatDX < 0 && next.left < bounds.left)
            m_nFloatDX = 1;
        if (m_nFloatDY > 0 && next.bottom >= bounds.bottom)
            m_nFloatDY = -1;
        else if (m_nFloatDY < 0 && next.top < bounds.top)
            m_nFloatDY = 1;
        return next;
    }
    if (movement == kMoveRandom) {
        const int32_t r1 = random.Next();
        const int32_t r2 = random.Next();
        // 64-bit products: the 32-bit ones overflow on areas wider than 65538 pixels.
        const auto left = static_cast<int32_t>(int64_t { r1 } * (bounds.right - w - bounds.left) / 32767);
        const auto top = static_cast<int32_t>(int64_t { r2 } * (bounds.bottom - h - bounds.top) / 32767);
        return { left, top, left + w, top + h };
    }
    return current;
}

ImageFit ComputeImageFit(int32_t W, int32_t H, int32_t iw, int32_t ih, bool shrink, bool stretch)
{
    ImageFit fit;
    if (W <= 0 || H <= 0 || iw <= 0 || ih <= 0)
        return fit; // nothing to divide by: leave the image where the document put it
    fit.width = iw;
    fit.height = ih;
    if (iw <= W && ih <= H) {
        if (!stretch) {
            fit.topMargin = (H - ih) / 2;
            fit.leftMargin = (W - iw) / 2;
            return fit;
        }
        // The smaller ratio limits the scale. For example, 800x600 in 1920x1080 gives rx 2.4 and
        // ry 1.8, so ry wins and the image becomes 1440x1080 with leftMargin 240. The int casts
        // truncate.
        const float rx = static_cast<float>(W) / static_cast<float>(iw);
        const float ry = static_cast<float>(H) / static_cast<float>(ih);
        fit.resized = true;
        if (rx <= ry) {
            fit.width = static_cast<int32_t>(static_cast<float>(iw) * rx);
            fit.height = static_cast<int32_t>(static_cast<float>(ih) * rx);
            fit.topMargin = (H - fit.height) / 2;
        } else {
            fit.width = static_cast<int32_t>(static_cast<float>(iw) * ry);
            fit.height = static_cast<int32_t>(static_cast<float>(ih) * ry);
            fit.leftMargin = (W - fit.width) / 2;
        }
        return fit;
    }
    // This branch is reached when at least one side overflows. The overflowing side gets margin 0
    // rather than a negative one.
    if (!shrink) {
        fit.leftMargin = W - iw >= 1 ? (W - iw) / 2 : 0;
        fit.topMargin = H - ih >= 1 ? (H - ih) / 2 : 0;
        return fit;
    }
    // The larger factor limits the scale. For example, 3840x3240 in 1920x1080 gives sx 2 and sy 3,
    // so the image becomes 1280x1080 with leftMargin 320.
    const float sx = static_cast<float>(iw) / static_cast<float>(W);
    const float sy = static_cast<float>(ih) / static_cast<float>(H);
    fit.resized = true;
    if (sx <= sy) {
        fit.width = static_cast<int32_t>(static_cast<float>(iw) / sy);
        fit.height = static_cast<int32_t>(static_cast<float>(ih) / sy);
        fit.leftMargin = (W - fit.width) / 2;
    } else {
        fit.width = static_cast<int32_t>(static_cast<float>(iw) / sx);
        fit.height = static_cast<int32_t>(static_cast<float>(ih) / sx);
        fit.topMargin = (H - fit.height) / 2;
    }
    return fit;
}

std::string ImageMeasureScript()
{
    // The image's own size: the engine may already have scaled its image document to the window.
    return "(function(){var d=document,i=d.images[0];if(!d.body||!i)return null;"
           "return [window.innerWidth,window.innerHeight,i.naturalWidth||i.width,i.naturalHeight||i.height];})()";
}

std::string ImageFitScript(const ImageFit& fit)
{
    // Absolute placement with every engine rule overridden, so the engine's own centring of image
    // documents cannot add to the margins.
    std::string s = "(function(){var d=document,b=d.body,i=d.images[0];if(!b||!i)return null;"
                    "function set(e,p,v){e.style.setProperty(p,v,'important');}"
                    "set(d.documentElement,'background','#000');set(b,'background','#000');set(b,'margin','0');"
                    "set(i,'position','absolute');set(i,'margin','0');"
                    "set(i,'max-width','none');set(i,'max-height','none');";
    s += "set(i,'left','" + std::to_string(fit.leftMargin) + "px');";
    s += "set(i,'top','" + std::to_string(fit.topMargin) + "px');";
    // The size is set even when it is the image's own: the engine shrinks image documents to the
    // window by itself, which must not stand when shrinking is off.
    if (fit.width > 0 && fit.height > 0) {
        s += "set(i,'width','" + std::to_string(fit.width) + "px');";
        s += "set(i,'height','" + std::to_string(fit.height) + "px');";
    }
    // The script returns a number so that success shows as an answer with numbers, while a missing
    // body or image returns null.
    s += "return [1];})()";
    return s;
}

void FitImage(platform::PageScript& page, bool shrink, bool stretch, std::function<void(bool)> done)
{
    // page is captured by reference and must outlive both script answers. done is moved into the
    // first answer and runs at most once from either stage.
    page.EvaluateNumbers(ImageMeasureScript(), [&page, shrink, stretch, done = std::move(done)](auto numbers) {
        if (!numbers || numbers->size() != 4) {
            done(false);
            return;
        }
        const auto& n = *numbers;
        auto whole = [](double v) { return std::isfinite(v) ? static_cast<int32_t>(v) : 0; };
        const ImageFit fit = ComputeImageFit(whole(n[0]), whole(n[1]), whole(n[2]), whole(n[3]), shrink, stretch);
        // done reports whether the second script came back with numbers.
        page.EvaluateNumbers(ImageFitScript(fit), [done](auto applied) { done(applied.has_value()); });
    });
}

} // namespace qor
