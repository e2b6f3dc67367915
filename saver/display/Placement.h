#pragma once

#include "platform/PixelRect.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qor {

using platform::PixelRect;

// Values of the DefaultSize and Movement settings.
enum DisplaySize : int32_t { kSizeFull = 0, kSizeThreeQuarters = 1, kSizeHalf = 2, kSizeQuarter = 3 };
enum Movement : int32_t { kMoveFloat = 0, kMoveRandom = 1, kMoveCentred = 2 };

// The browser's rectangle inside `bounds` for a DefaultSize value; a preview is always full size.
// Reduced sizes are centred on the middle of the bounds' size measured from the client origin, so
// bounds that do not start at the origin keep the position the saver has always used.
PixelRect PlaceBrowser(const PixelRect& bounds, int32_t defaultSize, bool preview);

// Period of the movement timer (timer 1) in milliseconds.
uint32_t MovementTimerPeriod(int32_t movement, int32_t floatSpeed, int32_t randomSpeed);

// Whether a movement tick moves the browser at all.
bool MovementEnabled(int32_t movement, int32_t defaultSize, bool preview);

// A source of numbers 0 to 32767, as the saver's random placement draws them.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual int32_t Next() = 0;
};

// The classic linear congruential generator of C libraries, seeded once; the same seed gives the
// same sequence on every platform, and it holds no global state.
class CRandomGenerator final : public RandomSource {
public:
    explicit CRandomGenerator(uint32_t seed) : m_state(seed) { }
    int32_t Next() override;

private:
    uint32_t m_state;
};

// Moves the browser one step per movement tick: diagonally, bouncing off the bounds (float), or
// to a random place inside them. Keeps the float directions for the life of the display window.
class CBrowserMover {
public:
    // The browser's next rectangle, from its current one.
    PixelRect MoveBrowser(const PixelRect& current, const PixelRect& bounds, int32_t movement, RandomSource& random);

    int32_t FloatDX() const { return m_nFloatDX; }
    int32_t FloatDY() const { return m_nFloatDY; }

private:
    int32_t m_nFloatDX = 1;
    int32_t m_nFloatDY = 1;
};

// What fitting an image into the browser decides: the image's size (its own when not resized) and
// the document margins that place it.
struct ImageFit {
    bool resized = false; // the size differs from the image's own
    int32_t width = 0;
    int32_t height = 0;
    int32_t leftMargin = 0;
    int32_t topMargin = 0;

    bool operator==(const ImageFit&) const = default;
};

// Fits an image of iw x ih into a browser of browserW x browserH: shrinks a larger one to fit
// (shrink), stretches a smaller one to fill (stretch), and centres what keeps its size.
ImageFit ComputeImageFit(int32_t browserW, int32_t browserH, int32_t iw, int32_t ih, bool shrink, bool stretch);

} // namespace qor

namespace qor::platform {
class PageScript;
}

namespace qor {

// The script that reads the browser's size and the first image's own size from an image document:
// [browser width, browser height, image width, image height], or null without body or image.
std::string ImageMeasureScript();

// The script that applies `fit` to the image document, on a black background.
std::string ImageFitScript(const ImageFit& fit);

// Fits the first image of the image document on show. `done` runs once, with true when the image
// was reached and adjusted; the document is left as it is otherwise.
void FitImage(platform::PageScript& page, bool shrink, bool stretch, std::function<void(bool)> done);

} // namespace qor
