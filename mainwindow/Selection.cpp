#include "mainwindow/Selection.h"

#include <algorithm>

namespace kn {

void TSelection::Show(int index) {
    index_ = index;
    // An observer may come or go while it is told: each is told from a copy of the list.
    const std::vector<ISelectionObserver*> observers = observers_;
    for (ISelectionObserver* observer : observers)
        if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end())
            observer->SelectionShown(index);
}

void TSelection::AddObserver(ISelectionObserver* observer) {
    observers_.push_back(observer);
}

void TSelection::RemoveObserver(ISelectionObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

}  // namespace kn
