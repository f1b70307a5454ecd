#pragma once

#include <cstdint>

namespace kn {

class TImageBitmap;

// The image platform's process-wide default resolution, in dots per inch on both axes.
inline constexpr int32_t kDefaultDpi = 300;

// What a parameter record needs of the image I/O component that owns it. The GUI side
// implements it; a record without owner (a thumbnail view's, a temporary one) has none.
// The record's constructor already asks its owner for the image and the default resolution,
// so an owner that holds its record as a member declares it after what those calls read.
class IImageParamsOwner {
public:
    virtual ~IImageParamsOwner() = default;

    // The image the owner holds now, or null when it holds none.
    virtual const TImageBitmap* CurrentImage() const = 0;

    // The resolution a record reset with this owner takes.
    virtual int32_t DefaultDpi() const { return kDefaultDpi; }

    // The record's resolution changed; an attached view follows it.
    virtual void DpiXChanged(int32_t dpi) {}
    virtual void DpiYChanged(int32_t dpi) {}
};

}  // namespace kn
