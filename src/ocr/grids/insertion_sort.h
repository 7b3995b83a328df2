// A sort for reading orders with a tolerance ("on the same row when less than 26 pixels apart").
#pragma once

#include <algorithm>
#include <iterator>
#include <vector>

// Such orders are not transitive, which the standard sorts answer with undefined behaviour. This one is stable,
// stays in bounds and gives the same result everywhere, whatever `less` says. Quadratic: for short lists.
template <typename T, typename Less>
void qvInsertionSort(std::vector<T>& items, Less less) {
    for (auto next = items.begin(); next != items.end(); ++next) {
        auto place = next;
        while (place != items.begin() && less(*next, *std::prev(place)))
            --place;
        std::rotate(place, next, std::next(next));
    }
}
