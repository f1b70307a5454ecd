#pragma once

#include <vector>

namespace kn {

// Told each time the window shows an image as the selected one, and when that image moves.
class ISelectionObserver {
public:
    virtual ~ISelectionObserver() = default;
    // `index` is now the shown selection: a click, or the selection refresh after an addition,
    // a removal or an opened notebook.
    virtual void SelectionShown(int index) = 0;
    // The shown image, still shown, now stands at `index`: a drop moved it there.
    virtual void SelectionMoved(int index) { (void)index; }
};

// The image the window last showed as selected: the preview, grids, notes and status follow it,
// and the strip's next drag starts from it. It only records and announces; the strip's views
// keep their own highlight. An observer is told every time, also when the index is the same as
// before (the image at that place may be another one).
class TSelection {
public:
    TSelection() = default;
    TSelection(const TSelection&) = delete;
    TSelection& operator=(const TSelection&) = delete;

    // 0 until the first image is shown.
    int Index() const { return index_; }
    // Records `index` and tells every observer, in the order they were added.
    void Show(int index);
    void Move(int index);
    // Records `index` without telling anyone: a refresh records its image first, so that a
    // refresh that fails part way still leaves the strip's next drag starting from it, and tells
    // with Show once the preview shows it.
    void Record(int index) { index_ = index; }

    void AddObserver(ISelectionObserver* observer);
    void RemoveObserver(ISelectionObserver* observer);

private:
    template <typename Tell>
    void TellEach(Tell tell);

    int index_ = 0;
    std::vector<ISelectionObserver*> observers_;
};

}  // namespace kn
