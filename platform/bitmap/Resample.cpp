#include "platform/bitmap/Resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Error.h"
#include "platform/bitmap/ResamplePasses.h"
#include "platform/bitmap/ResampleWeights.h"

namespace kn {

namespace {

int KeptAspectSide(int sourceSide, int sourceOther, int requestedOther) {
    const double side = std::nearbyint(double(sourceSide) * requestedOther / sourceOther);
    if (side > TImageBitmap::kMaxSide) {
        throw Error("Cannot resample a picture to a side of more than " +
                    std::to_string(TImageBitmap::kMaxSide) + " pixels");
    }
    return std::max(1, int(side));
}

void CheckFilter(TResampleFilter filter) {
    switch (filter) {
        case rfNone:
        case rfTriangle:
        case rfLanczos3:
        case rfFastLinear:
            return;
    }
    throw Error("Unknown resampling filter " + std::to_string(int(filter)));
}

TImageBitmap Nearest(const TImageBitmap& source, int width, int height) {
    TImageBitmap result(width, height, source.Format());
    const int channels = source.Channels();
    // Output pixel i takes the source pixel under its centre: floor((i + 0.5) * in / out).
    std::vector<std::size_t> columnBytes(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        columnBytes[std::size_t(x)] =
            std::size_t((std::int64_t{2} * x + 1) * source.Width() / (std::int64_t{2} * width)) *
            channels;
    }
    for (int y = 0; y < height; ++y) {
        const int sy =
            int((std::int64_t{2} * y + 1) * source.Height() / (std::int64_t{2} * height));
        const std::uint8_t* in = source.Row(sy);
        std::uint8_t* out = result.Row(y);
        for (int x = 0; x < width; ++x, out += channels) {
            std::memcpy(out, in + columnBytes[std::size_t(x)], channels);
        }
    }
    return result;
}

bool AlphaIsUniform(const TImageBitmap& bitmap) {
    if (!bitmap.HasAlpha() || bitmap.Empty()) {
        return true;
    }
    const std::uint8_t first = bitmap.Data()[3];
    const std::uint8_t* p = bitmap.Data() + 3;
    const std::uint8_t* end = bitmap.Data() + bitmap.SizeBytes();
    for (; p < end; p += 4) {
        if (*p != first) {
            return false;
        }
    }
    return true;
}

TImageBitmap Premultiplied(const TImageBitmap& bitmap) {
    TImageBitmap result = bitmap.Clone();
    std::uint8_t* p = result.Data();
    std::uint8_t* end = p + result.SizeBytes();
    for (; p < end; p += 4) {
        const unsigned a = p[3];
        for (int c = 0; c < 3; ++c) {
            p[c] = std::uint8_t((p[c] * a + 127) / 255);
        }
    }
    return result;
}

void Unpremultiply(TImageBitmap& bitmap) {
    std::uint8_t* p = bitmap.Data();
    std::uint8_t* end = p + bitmap.SizeBytes();
    for (; p < end; p += 4) {
        const unsigned a = p[3];
        for (int c = 0; c < 3; ++c) {
            p[c] = a == 0 ? 0 : std::uint8_t(std::min(255u, (p[c] * 255u + a / 2) / a));
        }
    }
}

// How many source pixels a box pre-shrink may average along one axis before filtering.
// Reducing by 19 with Lanczos3 reads 116 source pixels per output pixel; averaging blocks of k
// pixels first and then filtering what is left gives nearly the same picture at a fraction of
// the cost, as long as the filter still reduces by 3 or more: the block average then softens the
// finest detail the output can hold by less than 5 % and what it lets through above its own
// limit falls almost entirely where the filter that follows removes it. The triangle reads only
// two pixels per source pixel and runs directly unless the reduction is so large that its
// weights would fall below the resolution of the fixed point; fast linear reads two pixels per
// output pixel whatever the reduction.
int PreShrinkFactor(int sourceSize, int outputSize, TResampleFilter filter) {
    const int factor = std::clamp(sourceSize / (3 * outputSize), 1, resample::kMaxShrinkFactor);
    if (filter == rfLanczos3 || (filter == rfTriangle && sourceSize / outputSize > 1024)) {
        return factor;
    }
    return 1;
}

TImageBitmap Filtered(const TImageBitmap& picture, int width, int height, TResampleFilter filter) {
    using namespace resample;
    const int shrinkX = PreShrinkFactor(picture.Width(), width, filter);
    const int shrinkY = PreShrinkFactor(picture.Height(), height, filter);
    TImageBitmap shrunk;
    if (shrinkX > 1 || shrinkY > 1) {
        shrunk.Allocate((picture.Width() + shrinkX - 1) / shrinkX,
                        (picture.Height() + shrinkY - 1) / shrinkY, picture.Format());
        BoxShrink(picture, shrinkX, shrinkY, shrunk);
    }
    const TImageBitmap& source = shrunk.Empty() ? picture : shrunk;
    // The scales stay those of the original picture, so that the output pixels sit where they
    // would without the pre-shrink even when its factor does not divide the size.
    const double scaleX = double(picture.Width()) / (double(shrinkX) * width);
    const double scaleY = double(picture.Height()) / (double(shrinkY) * height);

    const bool resizeColumns = width != source.Width();
    const bool resizeRows = height != source.Height();
    TWeightTable columns;
    TWeightTable rows;
    if (resizeColumns) {
        columns = MakeWeightTable(source.Width(), width, scaleX, filter);
    }
    if (resizeRows) {
        rows = MakeWeightTable(source.Height(), height, scaleY, filter);
    }
    auto vertical = [&](const TImageBitmap& in) {
        TImageBitmap out(in.Width(), height, in.Format());
        VerticalPass(in, rows, out);
        return out;
    };
    auto horizontal = [&](const TImageBitmap& in) {
        TImageBitmap out(width, in.Height(), in.Format());
        HorizontalPass(in, columns, out);
        return out;
    };
    if (!resizeColumns && !resizeRows) {
        return source.Clone();
    }
    if (!resizeColumns) {
        return vertical(source);
    }
    if (!resizeRows) {
        return horizontal(source);
    }
    // Both passes cost about (pixels they write) x (taps per pixel); the second pass works on
    // the first one's output, so the order decides how many pixels the first one writes.
    const double rowsFirst = double(height) * source.Width() * rows.MeanTaps() +
                             double(height) * width * columns.MeanTaps();
    const double columnsFirst = double(source.Height()) * width * columns.MeanTaps() +
                                double(height) * width * rows.MeanTaps();
    if (rowsFirst <= columnsFirst) {
        return horizontal(vertical(source));
    }
    return vertical(horizontal(source));
}

}  // namespace

TBitmapSize ResampledSize(int sourceWidth, int sourceHeight, int width, int height) {
    if (sourceWidth <= 0 || sourceHeight <= 0) {
        throw Error("Cannot resample an empty picture");
    }
    if (width < -1 || height < -1 || (width == -1 && height == -1)) {
        throw Error("Cannot resample a picture to " + std::to_string(width) + " x " +
                    std::to_string(height) + " pixels");
    }
    if (width == 0 || height == 0) {
        return {0, 0};
    }
    if (width == -1) {
        width = KeptAspectSide(sourceWidth, sourceHeight, height);
    } else if (height == -1) {
        height = KeptAspectSide(sourceHeight, sourceWidth, width);
    }
    return {width, height};
}

TImageBitmap Resample(const TImageBitmap& source, int width, int height, TResampleFilter filter) {
    CheckFilter(filter);
    const TBitmapSize size = ResampledSize(source.Width(), source.Height(), width, height);
    if (size.width == 0) {
        return TImageBitmap(0, 0, source.Format());
    }
    if (filter == rfNone) {
        return Nearest(source, size.width, size.height);
    }
    if (AlphaIsUniform(source)) {
        return Filtered(source, size.width, size.height, filter);
    }
    TImageBitmap result = Filtered(Premultiplied(source), size.width, size.height, filter);
    Unpremultiply(result);
    return result;
}

TThumbnailSize FitThumbnail(int width, int height, int box) {
    if (width <= 0 || height <= 0 || box <= 0) {
        return {};
    }
    if (width <= box && height <= box) {
        return {width, height};
    }
    if (width >= height) {
        const int h = static_cast<int>(std::nearbyint(double(height) * box / width));
        return {box, std::max(h, 1)};
    }
    const int w = static_cast<int>(std::nearbyint(double(width) * box / height));
    return {std::max(w, 1), box};
}

TImageBitmap FitIntoBox(TImageBitmap picture, int box) {
    const TThumbnailSize size = FitThumbnail(picture.Width(), picture.Height(), box);
    if (size.Width == picture.Width() && size.Height == picture.Height()) {
        return picture;
    }
    return Resample(picture, size.Width, size.Height, rfLanczos3);
}

}  // namespace kn
