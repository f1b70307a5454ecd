/*
 * Turns a page setup and an image size into page pixels and draws the page. PlanPage divides the
 * setup's units by ten, takes the printable area from the margins, sizes the image by the size
 * mode and asks PlaceOf for its top-left corner. ComposePage follows that plan: it fills an Rgb24
 * page with the paper colour, resamples the image only when the planned size differs, and
 * DrawOnPage copies or alpha-blends it, cut at the page's edges. MarginRectInView maps the same
 * margins into a view that shows the page scaled.
 */
#include "platform/bitmap/PageLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/bitmap/Resample.h"

namespace kn {
namespace {

// The other side of a picture resized to `side` along one axis, as Resample gives it (half to
// even, at least 1), computed without its size limit: an answer beyond a bitmap's largest side
// is only compared against the printable area.
std::int64_t AspectSide(int side, int sourceSide, int sourceOther) {
    // For example, resizing a 400 x 300 picture to a side of 100 gives 300 * 100 / 400 = 75. The
    // cap at 1e15 keeps the conversion to a 64-bit integer in range when the ratio is huge.
    const double other = std::nearbyint(double(sourceOther) * side / sourceSide);
    return std::max<std::int64_t>(1, std::int64_t(std::min(other, 1e15)));
}

struct TPlace {
    int x;
    int y;
};

std::optional<TPlace> PlaceOf(TPrintPosition position, const TPagePlan& plan, int areaWidth,
                              int areaHeight) {
    const TPageMargins& m = plan.Margins;
    const int w = plan.ImageWidth;
    const int h = plan.ImageHeight;
    // Integer division truncates towards zero, so an image larger than the area is centred with
    // its overhang split that way.
    const int left = m.Left;
    // With the default A4 setup the page is 2100 x 2970, the area is 1600 x 2470, and a 1000 pixel
    // wide image is centred at x = 300 + 250 = 550.
    const int centreX = (areaWidth - w) / 2 + m.Left;
    // Right and bottom are measured from the page's own size, so when the area has been clamped to
    // one pixel they need not match the centred or left-aligned value plus the area.
    const int right = plan.PageWidth - w - m.Right;
    const int top = m.Top;
    const int centreY = (areaHeight - h) / 2 + m.Top;
    const int bottom = plan.PageHeight - h - m.Bottom;
    switch (position) {
        case TPrintPosition::None:
            return std::nullopt;
        case TPrintPosition::LeftTop:
            return TPlace{left, top};
        case TPrintPosition::Top:
            return TPlace{centreX, top};
        case TPrintPosition::RightTop:
            return TPlace{right, top};
        case TPrintPosition::Left:
            return TPlace{left, centreY};
        case TPrintPosition::Center:
            return TPlace{centreX, centreY};
        case TPrintPosition::Right:
            return TPlace{right, centreY};
        case TPrintPosition::LeftBottom:
            return TPlace{left, bottom};
        case TPrintPosition::Bottom:
            return TPlace{centreX, bottom};
        case TPrintPosition::RightBottom:
            return TPlace{right, bottom};
    }
    // A value outside the enumerators draws no image, just as None does.
    return std::nullopt;
}

// Draws `image` with its top-left corner at x, y, cut at the page's edges.
void DrawOnPage(TImageBitmap& page, const TImageBitmap& image, int x, int y) {
    // fromX skips image columns left of the page and toX stops at its right edge. The subtraction
    // is done in 64 bits so that a large x cannot overflow. For example, x = -50 with a 300 pixel
    // image on a 2100 pixel page draws image columns 50 to 299 at page columns 0 to 249.
    const int fromX = std::max(0, -x);
    const int fromY = std::max(0, -y);
    const std::int64_t toX = std::min<std::int64_t>(image.Width(), std::int64_t(page.Width()) - x);
    const std::int64_t toY =
        std::min<std::int64_t>(image.Height(), std::int64_t(page.Height()) - y);
    const int channels = image.Channels();
    for (std::int64_t sy = fromY; sy < toY; ++sy) {
        const std::uint8_t* in = image.Row(int(sy)) + std::size_t(fromX) * channels;
        // The page always has three bytes per pixel, since ComposePage creates it as Rgb24. The
        // image may have three or four channels.
        std::uint8_t* out = page.Row(int(sy + y)) + std::size_t(fromX + x) * 3;
        for (std::int64_t sx = fromX; sx < toX; ++sx, in += channels, out += 3) {
            if (channels == 3) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                continue;
            }
            // Rounded blend of the image over what is already on the page. For a = 128, in = 255
            // and out = 0 the result is (32640 + 127) / 255 = 128.
            const unsigned a = in[3];
            for (int c = 0; c < 3; ++c)
                out[c] = std::uint8_t((in[c] * a + out[c] * (255 - a) + 127) / 255);
        }
    }
}

}  // namespace

TPageMargins PageMarginsOf(const TPageSetup& setup) {
    return {setup.MarginLeft / 10, setup.MarginTop / 10, setup.MarginRight / 10,
            setup.MarginBottom / 10};
}

TPagePlan PlanPage(const TPageSetup& setup, int imageWidth, int imageHeight, int sizeMode,
                   TPrintPosition position) {
    TPagePlan plan;
    // A page is at least one pixel on each side, even when the setup gives a size below ten units.
    plan.PageWidth = std::max(1, setup.PageWidth / 10);
    plan.PageHeight = std::max(1, setup.PageHeight / 10);
    plan.Margins = PageMarginsOf(setup);
    const TPageMargins& m = plan.Margins;
    // Computed in 64 bits so that huge margins cannot overflow, then clamped to between 1 and a
    // bitmap's largest side.
    const int areaWidth = int(std::clamp<std::int64_t>(
        std::int64_t(plan.PageWidth) - m.Left - m.Right, 1, TImageBitmap::kMaxSide));
    const int areaHeight = int(std::clamp<std::int64_t>(
        std::int64_t(plan.PageHeight) - m.Top - m.Bottom, 1, TImageBitmap::kMaxSide));

    imageWidth = std::max(1, imageWidth);
    imageHeight = std::max(1, imageHeight);
    int w = imageWidth;
    int h = imageHeight;
    switch (sizeMode) {
        case psNormal:
            // A 2480 x 3508 image gives w = 248 and h = 3508 * 248 / 2480 = 350.8, which rounds to
            // 351.
            w = std::max(1, imageWidth / 10);
            h = int(AspectSide(w, imageWidth, imageHeight));
            break;
        case psFitToPage:
            // Tries the full area width first. A 4000 x 3000 image in a 1600 x 2470 area fits at
            // 1600 x 1200. A 1000 x 4000 image would need a height of 6400, so it takes h = 2470
            // and w = 617.5, which rounds half to even to 618.
            if (AspectSide(areaWidth, imageWidth, imageHeight) <= areaHeight) {
                w = areaWidth;
                h = int(AspectSide(areaWidth, imageWidth, imageHeight));
            } else {
                h = areaHeight;
                // Only the width needs the cap here, because the area's height is already clamped
                // to a bitmap's largest side.
                w = int(std::min<std::int64_t>(AspectSide(areaHeight, imageHeight, imageWidth),
                                               TImageBitmap::kMaxSide));
            }
            break;
        case psStretch:
            w = areaWidth;
            h = areaHeight;
            break;
        default:
            break;
    }
    plan.ImageWidth = w;
    plan.ImageHeight = h;
    // For None, DrawsImage stays false and X and Y stay 0.
    if (const std::optional<TPlace> place = PlaceOf(position, plan, areaWidth, areaHeight)) {
        plan.X = place->x;
        plan.Y = place->y;
        plan.DrawsImage = true;
    }
    return plan;
}

TImageBitmap ComposePage(const TImageBitmap& image, const TPageSetup& setup, int sizeMode,
                         TPrintPosition position, TRgba paper) {
    // An empty image is planned with the position None, so ComposePage returns only the paper.
    const TPagePlan plan = PlanPage(setup, std::max(1, image.Width()), std::max(1, image.Height()),
                                    sizeMode, image.Empty() ? TPrintPosition::None : position);
    TImageBitmap page(plan.PageWidth, plan.PageHeight, TPixelFormat::Rgb24);
    std::uint8_t* p = page.Data();
    std::uint8_t* end = p + page.SizeBytes();
    for (; p < end; p += 3) {
        p[0] = paper.r;
        p[1] = paper.g;
        p[2] = paper.b;
    }
    if (!plan.DrawsImage)
        return page;
    // Nothing of an image that lies wholly off the page is resampled.
    if (plan.X >= plan.PageWidth || plan.Y >= plan.PageHeight ||
        std::int64_t(plan.X) + plan.ImageWidth <= 0 || std::int64_t(plan.Y) + plan.ImageHeight <= 0)
        return page;
    // When the planned size equals the image's own size, the image is drawn without resampling.
    if (plan.ImageWidth == image.Width() && plan.ImageHeight == image.Height()) {
        DrawOnPage(page, image, plan.X, plan.Y);
        return page;
    }
    DrawOnPage(page, Resample(image, plan.ImageWidth, plan.ImageHeight, rfFastLinear), plan.X,
               plan.Y);
    return page;
}

std::optional<TViewRect> MarginRectInView(const TPageMargins& margins, double offsetX,
                                          double offsetY, int viewWidth, int viewHeight,
                                          int pageWidth) {
    // The negated comparison also rejects a NaN width. For example, a view 800 wide with offsetX
    // 100 and a 2100 pixel page shows 600 pixels, so the scale is 3.5, the left edge is 250 / 3.5
    // + 100 ≈ 171, and the right edge is 800 - 100 - 71.4 ≈ 629.
    const double shownWidth = viewWidth - 2 * offsetX;
    if (!(shownWidth > 0) || pageWidth <= 0)
        return std::nullopt;
    const double scale = pageWidth / shownWidth;  // page pixels per view pixel
    return TViewRect{int(std::nearbyint(margins.Left / scale + offsetX)),
                     int(std::nearbyint(margins.Top / scale + offsetY)),
                     int(std::nearbyint(viewWidth - offsetX - margins.Right / scale)),
                     int(std::nearbyint(viewHeight - offsetY - margins.Bottom / scale))};
}

}  // namespace kn
