#include "mainwindow/Selection.h"

#include <algorithm>

namespace kn {

// An observer may come or go while they are told: each is told from a copy of the list, unless
// it left in the meantime.
template <typename Tell>
void TSelection::TellEach(Tell tell) {
    const std::vector<ISelectionObserver*> observers = observers_;
    for (ISelectionObserver* observer : observers)
        if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end())
            tell(*observer);
}

void TSelection::Show(int index) {
    index_ = index;
    TellEach([index](ISelectionObserver& o) { o.SelectionShown(index); });
}

void TSelection::Move(int index) {
    index_ = index;
    TellEach([index](ISelectionObserver& o) { o.SelectionMoved(index); });
}

void TSelection::AddObserver(ISelectionObserver* observer) {
    observers_.push_back(observer);
}

void TSelection::RemoveObserver(ISelectionObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

}  // namespace kn
