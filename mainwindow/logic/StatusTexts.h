#pragma once

#include <string>

namespace kn {

// The status panel texts that the selection refresh and the list commands write.
inline std::string ImageSizeText(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

inline std::string ImageCountText(int count) {
    return "Images: " + std::to_string(count);
}

}  // namespace kn
