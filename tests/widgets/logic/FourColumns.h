#pragma once

#include "widgets/logic/StripGeometry.h"

namespace kn::test {

// Four fixed columns of 120 x 120 cells with 10-pixel borders, 300 pixels high: cells start at
// x 10, 140, 270, 400 and y 10, 140, 270, ...
inline StripGeometry FourColumns(int count) {
    StripGeometry g;
    g.gridWidth = 4;
    g.clientWidth = 530;
    g.clientHeight = 300;
    g.count = count;
    return g;
}

}  // namespace kn::test
