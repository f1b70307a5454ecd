#pragma once

#include <vector>

namespace kn {

// A box of a window's design: its left, top, width and height in pixels, in its container.
struct DesignBox {
    int x = 0, y = 0, width = 0, height = 0;
    int Right() const { return x + width; }
    int Bottom() const { return y + height; }
    bool operator==(const DesignBox&) const = default;
};

// How an item follows its container when the container is wider than its design.
enum class DesignAnchor {
    Left,   // stands where the design and the growth of its neighbours put it
    Right,  // keeps its design distance to the container's right edge (an exit button)
    Span,   // as wide as the container less its design margins (a caption panel, a separator)
};

// One control of a design: where the design puts it, and what its content (its text in the
// font it is shown in) needs. The design's size is the least it gets.
struct DesignItem {
    DesignBox design;
    int needWidth = 0;
    int needHeight = 0;
    DesignAnchor anchor = DesignAnchor::Left;
};

// Where the items of one container stand, and the container's least size.
struct DesignPlacement {
    std::vector<DesignBox> boxes;  // one per item, in the order given
    int width = 0;
    int height = 0;
};

// The gap an item that grew keeps to the neighbour it pushes, or less where the design had less.
inline constexpr int kDesignGap = 2;

// Places the items of a design whose texts may need more room than the design gave them, as
// the window's fonts decide. Each item gets its design size, grown to what its content needs.
// An item that grows into the one right of it (a neighbour whose design box lies right of it
// and shares some of its rows) pushes that one right, keeping the design's gap up to
// kDesignGap, and an item that grows into the one below it (sharing some of its columns)
// pushes that one down; what is pushed pushes in turn. An item that lies inside another's design
// box (a panel over a list) moves as that one moves and pushes nothing; other items that overlap
// in the design do not push each other. The container grows where its items reach past
// its design edges less the same gap; it is never smaller than the design. With the design's
// fonts nothing needs more than its box and every item stands in its design place.
// `containerWidth`, when wider than the least width, is the width Right and Span items follow.
DesignPlacement PlaceDesign(const std::vector<DesignItem>& items, int designWidth, int designHeight,
                            int containerWidth = 0);

}  // namespace kn
