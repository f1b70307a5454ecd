#pragma once

#include <cstdint>

namespace kn {

// Sorts the indexes 0 .. n-1 of any indexed collection through two callbacks:
// compare(i, j) < 0 when element i goes before element j, and swap(i, j). The elements are never
// moved here. Equal elements are exchanged as the partitioning meets them, so the order of equal
// elements follows from these exact steps; stored files depend on that order (the segments of a
// JPEG file are written in it), so the steps must not change.
template <class Compare, class Swap>
void QuickSortIndexes(int32_t n, Compare&& compare, Swap&& swap) {
    struct Sorter {
        Compare& compare;
        Swap& swap;

        // Partitions [l, r] and sorts both sides. The two sides are disjoint, so sorting the
        // smaller one by recursion and the larger one in the loop gives the same result as
        // either order while keeping the recursion depth logarithmic.
        void Sort(int32_t l, int32_t r) {
            while (l < r) {
                int32_t i = l;
                int32_t j = r;
                int32_t p = l + (r - l) / 2;
                do {
                    while (compare(i, p) < 0)
                        ++i;
                    while (compare(j, p) > 0)
                        --j;
                    if (i <= j) {
                        // The pivot is compared through its index, which follows it through
                        // the exchange.
                        if (i == p) {
                            p = j;
                        } else if (j == p) {
                            p = i;
                        }
                        swap(i, j);
                        ++i;
                        --j;
                    }
                } while (i <= j);
                if (j - l < r - i) {
                    if (l < j)
                        Sort(l, j);
                    l = i;
                } else {
                    if (i < r)
                        Sort(i, r);
                    r = j;
                }
            }
        }
    };
    if (n <= 0)
        return;
    Sorter{compare, swap}.Sort(0, n - 1);
}

}  // namespace kn
