/*
 * Keeps the notebook's images in order and reports each change to the registered observers after
 * the change is made. Each image sits behind a unique_ptr, so its record keeps one address while
 * other images are inserted or removed. TEncodedSource's factories fill one of its two holders,
 * and Read takes the memory bytes first, then the cached file: whole, or only its image prefix.
 * Index errors raise through At, while Remove and Move report a bad index by their return value
 * instead.
 */
#include "notebook/NotebookModel.h"

#include <algorithm>

#include "platform/base/Error.h"

namespace kn {

TEncodedSource TEncodedSource::InMemory(std::vector<uint8_t> bytes) {
    TEncodedSource source;
    source.memory_ = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    return source;
}

// The null check here also covers NotebookImage, which builds on CopyOf.
TEncodedSource TEncodedSource::CopyOf(std::shared_ptr<const TCachedImageFile> file) {
    if (!file)
        throw Error("An image copy without its file");
    TEncodedSource source;
    source.file_ = std::move(file);
    return source;
}

TEncodedSource TEncodedSource::NotebookImage(std::shared_ptr<const TCachedImageFile> file,
                                             uint64_t imageLength) {
    TEncodedSource source = CopyOf(std::move(file));
    source.imageLength_ = imageLength;
    source.notebookImage_ = true;
    return source;
}

// A default-built source holds neither, so it reads as no bytes.
std::vector<uint8_t> TEncodedSource::Read() const {
    if (memory_)
        return *memory_;
    if (!file_)
        return {};
    return notebookImage_ ? file_->ReadPrefix(imageLength_) : file_->Read();
}

// A second add of the same observer is ignored, so each change reaches it once.
void TNotebookModel::AddObserver(INotebookObserver* observer) {
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void TNotebookModel::RemoveObserver(INotebookObserver* observer) {
    std::erase(observers_, observer);
}

template <class Call>
void TNotebookModel::Tell(Call&& call) {
    // An observer may leave while it is told; the others are still told.
    const std::vector<INotebookObserver*> observers = observers_;
    // An observer added during a notification is not in the copy and hears only later changes.
    for (INotebookObserver* observer : observers) {
        if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end())
            call(*observer);
    }
}

// At is const yet hands out a mutable Image, since constness does not reach through the
// unique_ptr; the setters rely on this.
TNotebookModel::Image& TNotebookModel::At(int index) const {
    if (index < 0 || index >= Count())
        throw Error("Image index " + std::to_string(index) + " out of range (" +
                    std::to_string(Count()) + " images)");
    return *images_[static_cast<size_t>(index)];
}

int TNotebookModel::IndexOf(TImageId id) const {
    for (size_t i = 0; i < images_.size(); ++i) {
        if (images_[i]->id == id)
            return static_cast<int>(i);
    }
    return -1;
}

// Identities come from nextId_, which only grows and is never reset, not even by Clear. For
// example, append three images and remove the second: ids 1 and 3 remain, and the next append gets
// 4.
int TNotebookModel::Append(TEncodedSource source, const TImageParams& params, std::string name) {
    auto image = std::make_unique<Image>();
    image->id = nextId_;
    image->source = std::move(source);
    image->params = std::make_unique<TImageParams>();
    image->params->CopyAllFrom(params);
    image->name = std::move(name);
    images_.push_back(std::move(image));
    ++nextId_;
    modified_ = true;
    const int index = Count() - 1;
    Tell([index](INotebookObserver& o) { o.ImageAppended(index); });
    return index;
}

bool TNotebookModel::Remove(int index) {
    if (index < 0 || index >= Count())
        return false;
    // The id is taken before the erase destroys the image, because observers are given it.
    const TImageId id = images_[static_cast<size_t>(index)]->id;
    images_.erase(images_.begin() + index);
    modified_ = true;
    Tell([index, id](INotebookObserver& o) { o.ImageRemoved(index, id); });
    return true;
}

// Observers are told even when there was nothing to clear. The annotation and nextId_ stay as they
// were.
void TNotebookModel::Clear() {
    if (!images_.empty())
        modified_ = true;
    images_.clear();
    Tell([](INotebookObserver& o) { o.ImagesCleared(); });
}

int TNotebookModel::Move(int from, int to) {
    if (from < 0 || from >= Count())
        return -1;
    // Erasing first and then inserting at `at` in the shorter vector leaves the image at index
    // `at`. For example, Move(0, 2) on [A,B,C,D] gives [B,C,A,D], and Move(1, 9) with four images
    // lands at 3.
    const int at = std::clamp(to, 0, Count() - 1);
    auto image = std::move(images_[static_cast<size_t>(from)]);
    images_.erase(images_.begin() + from);
    images_.insert(images_.begin() + at, std::move(image));
    if (at != from)
        modified_ = true;
    Tell([from, at](INotebookObserver& o) { o.ImageMoved(from, at); });
    return at;
}

void TNotebookModel::SetParams(int index, const TImageParams& params) {
    At(index).params->CopyAllFrom(params);
    modified_ = true;
    Tell([index](INotebookObserver& o) { o.ImageChanged(index, TImageChange::Record); });
}

void TNotebookModel::SetName(int index, std::string name) {
    Image& image = At(index);
    // The comparison must come before the move, which leaves `name` unspecified.
    if (image.name != name)
        modified_ = true;
    image.name = std::move(name);
    Tell([index](INotebookObserver& o) { o.ImageChanged(index, TImageChange::Name); });
}

void TNotebookModel::SetNote(int index, std::string note) {
    Image& image = At(index);
    if (image.note != note)
        modified_ = true;
    image.note = std::move(note);
    Tell([index](INotebookObserver& o) { o.ImageChanged(index, TImageChange::Note); });
}

std::vector<std::string> TNotebookModel::Notes() const {
    std::vector<std::string> notes;
    notes.reserve(images_.size());
    for (const auto& image : images_)
        notes.push_back(image->note);
    return notes;
}

void TNotebookModel::ClearNotes() {
    for (int i = 0; i < Count(); ++i) {
        std::string& note = images_[static_cast<size_t>(i)]->note;
        if (!note.empty())
            modified_ = true;
        // Swapping with a fresh string releases the note's memory. Every image is told, including
        // those whose note was already empty.
        std::string().swap(note);
        Tell([i](INotebookObserver& o) { o.ImageChanged(i, TImageChange::Note); });
    }
}

void TNotebookModel::SetAnnotation(std::string annotation) {
    if (annotation == annotation_)
        return;
    annotation_ = std::move(annotation);
    modified_ = true;
    Tell([](INotebookObserver& o) { o.AnnotationChanged(); });
}

void TNotebookModel::EditParams(int index, const std::function<void(TImageParams&)>& edit) {
    edit(*At(index).params);  // At raises for an index that names no image
    // Unlike SetName, this always marks the notebook modified, even when `edit` changed nothing.
    modified_ = true;
    Tell([index](INotebookObserver& o) { o.ImageChanged(index, TImageChange::Record); });
}

}  // namespace kn
