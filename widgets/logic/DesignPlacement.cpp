#include "widgets/logic/DesignPlacement.h"

#include <algorithm>
#include <numeric>
#include <optional>

namespace kn {
namespace {

bool RowsMeet(const DesignBox& a, const DesignBox& b) {
    return a.y < b.Bottom() && b.y < a.Bottom();
}

bool ColumnsMeet(const DesignBox& a, const DesignBox& b) {
    return a.x < b.Right() && b.x < a.Right();
}

bool Inside(const DesignBox& inner, const DesignBox& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.Right() <= outer.Right() &&
           inner.Bottom() <= outer.Bottom();
}

// The smallest Left item whose design box holds item i's, for a Left item i: the host it
// moves with.
std::optional<size_t> HostOf(const std::vector<DesignItem>& items, size_t i) {
    std::optional<size_t> host;
    if (items[i].anchor != DesignAnchor::Left)
        return host;
    for (size_t j = 0; j < items.size(); ++j) {
        const DesignBox& box = items[j].design;
        if (j == i || items[j].anchor != DesignAnchor::Left || !Inside(items[i].design, box) ||
            box == items[i].design)
            continue;
        if (!host ||
            box.width * box.height < items[*host].design.width * items[*host].design.height)
            host = j;
    }
    return host;
}

// The item indices in the order of a coordinate, so that every item that may push another comes
// before it (a pusher ends where the pushed one begins, so it begins earlier).
std::vector<size_t> OrderBy(const std::vector<DesignItem>& items, int DesignBox::*coordinate) {
    std::vector<size_t> order(items.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return items[a].design.*coordinate < items[b].design.*coordinate;
    });
    return order;
}

int Margin(int designMargin) {
    return std::clamp(designMargin, 0, kDesignGap);
}

// One direction of the pushes: `start` and `end` read an item's extent along it, `meet` whether
// two items share some of the other direction. Items in `riders` neither push nor are pushed.
template <class Start, class End, class Meet>
void Push(const std::vector<DesignItem>& items, const std::vector<std::optional<size_t>>& hosts,
          std::vector<DesignBox>& boxes, int DesignBox::*coordinate, Start start, End end,
          Meet meet, bool spanPushes) {
    const auto takesPart = [&](size_t i) {
        return !hosts[i] && (spanPushes || items[i].anchor != DesignAnchor::Span);
    };
    for (size_t i : OrderBy(items, coordinate)) {
        if (!takesPart(i))
            continue;
        const DesignBox& design = items[i].design;
        for (size_t j = 0; j < items.size(); ++j) {
            const DesignBox& other = items[j].design;
            if (j == i || !takesPart(j) || end(other) > start(design) || !meet(other, design))
                continue;
            const int gap = std::min(start(design) - end(other), kDesignGap);
            boxes[i].*coordinate = std::max(boxes[i].*coordinate, end(boxes[j]) + gap);
        }
    }
}

}  // namespace

DesignPlacement PlaceDesign(const std::vector<DesignItem>& items, int designWidth, int designHeight,
                            int containerWidth) {
    const size_t count = items.size();
    DesignPlacement placed;
    std::vector<DesignBox>& boxes = placed.boxes;
    boxes.resize(count);
    std::vector<std::optional<size_t>> hosts(count);
    for (size_t i = 0; i < count; ++i) {
        const DesignItem& item = items[i];
        boxes[i] = {item.design.x, item.design.y, std::max(item.design.width, item.needWidth),
                    std::max(item.design.height, item.needHeight)};
        hosts[i] = HostOf(items, i);
    }
    const auto ride = [&](int DesignBox::*coordinate) {
        for (size_t i = 0; i < count; ++i)
            if (hosts[i])
                boxes[i].*coordinate = items[i].design.*coordinate + boxes[*hosts[i]].*coordinate -
                                       items[*hosts[i]].design.*coordinate;
    };

    // Across: a Span item follows the container and pushes nothing sideways.
    Push(
        items, hosts, boxes, &DesignBox::x, [](const DesignBox& b) { return b.x; },
        [](const DesignBox& b) { return b.Right(); }, RowsMeet, false);
    ride(&DesignBox::x);
    int width = designWidth;
    for (size_t i = 0; i < count; ++i) {
        const DesignItem& item = items[i];
        const int designMargin = designWidth - item.design.Right();
        if (item.anchor == DesignAnchor::Span)
            width = std::max(width, item.design.x + item.needWidth + std::max(designMargin, 0));
        else if (item.anchor == DesignAnchor::Right)
            width = std::max(width, boxes[i].Right() + std::max(designMargin, 0));
        else
            width = std::max(width, boxes[i].Right() + Margin(designMargin));
    }
    const int follow = std::max(width, containerWidth);
    for (size_t i = 0; i < count; ++i) {
        const DesignItem& item = items[i];
        const int designMargin = std::max(designWidth - item.design.Right(), 0);
        if (item.anchor == DesignAnchor::Span)
            boxes[i].width = std::max(boxes[i].width, follow - designMargin - item.design.x);
        else if (item.anchor == DesignAnchor::Right)
            boxes[i].x = std::max(boxes[i].x, follow - designMargin - boxes[i].width);
    }
    placed.width = width;

    // Down: every item, the Span ones included, pushes and is pushed.
    Push(
        items, hosts, boxes, &DesignBox::y, [](const DesignBox& b) { return b.y; },
        [](const DesignBox& b) { return b.Bottom(); }, ColumnsMeet, true);
    ride(&DesignBox::y);
    int height = designHeight;
    for (size_t i = 0; i < count; ++i)
        height =
            std::max(height, boxes[i].Bottom() + Margin(designHeight - items[i].design.Bottom()));
    placed.height = height;
    return placed;
}

}  // namespace kn
