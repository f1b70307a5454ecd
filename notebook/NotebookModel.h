#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "metadata/ImageParams.h"
#include "notebook/EncodedImageCache.h"

namespace kn {

// An image's identity in the notebook: given once when it is added, kept through every move,
// never given again. Caches of what is drawn for an image are keyed by it.
using TImageId = uint64_t;

// The bytes an image came as, kept for its full pixels and for saving: a private copy of the
// file it was added from, a notebook's JPEG file of which only the first bytes are the image,
// bytes in memory, or nothing for an image that came as pixels. Copies share what they hold.
class TEncodedSource {
public:
    TEncodedSource() = default;
    static TEncodedSource InMemory(std::vector<uint8_t> bytes);
    static TEncodedSource CopyOf(std::shared_ptr<const TCachedImageFile> file);
    // A notebook's image file in the image cache whose first `imageLength` bytes are the JPEG
    // data; what follows stays on disk and is written back whole when the notebook is saved.
    static TEncodedSource NotebookImage(std::shared_ptr<const TCachedImageFile> file,
                                        uint64_t imageLength);

    bool Empty() const { return !file_ && !memory_; }
    // The image's bytes; empty for an image without any. Raises kn::Error when the copy on
    // disk cannot be read.
    std::vector<uint8_t> Read() const;
    // The file of a notebook image, which a save copies in pieces; null for every other image.
    std::shared_ptr<const TCachedImageFile> NotebookFile() const {
        return notebookImage_ ? file_ : nullptr;
    }

private:
    std::shared_ptr<const TCachedImageFile> file_;
    std::shared_ptr<const std::vector<uint8_t>> memory_;
    uint64_t imageLength_ = 0;
    bool notebookImage_ = false;
};

// What a change of one image touched.
enum class TImageChange { Name, Note, Record };

// Told of every change of a notebook, after it is made. Observers are not owned and must
// outlive the model or leave it first.
class INotebookObserver {
public:
    virtual ~INotebookObserver() = default;
    // One image was appended at `index`, the last place.
    virtual void ImageAppended(int index) { (void)index; }
    // The image `id` was removed from `index`; the ones after it moved up one place.
    virtual void ImageRemoved(int index, TImageId id) { (void)index, (void)id; }
    // The image at `from` now stands at `to`; those between moved one place.
    virtual void ImageMoved(int from, int to) { (void)from, (void)to; }
    // Every image was removed (the annotation is told of apart).
    virtual void ImagesCleared() {}
    virtual void ImageChanged(int index, TImageChange what) { (void)index, (void)what; }
    virtual void AnnotationChanged() {}
};

// The notebook: its images in order, each with its encoded source, one parameter record, its
// name and its note, and the notebook's annotation. Every change goes through here and is told
// to the observers, so what shows the notebook follows it. No Qt: the pixels drawn for the
// images are kept by the windows, keyed by the images' identities.
class TNotebookModel {
public:
    TNotebookModel() = default;
    TNotebookModel(const TNotebookModel&) = delete;
    TNotebookModel& operator=(const TNotebookModel&) = delete;

    void AddObserver(INotebookObserver* observer);
    void RemoveObserver(INotebookObserver* observer);

    int Count() const { return static_cast<int>(images_.size()); }
    // Raises kn::Error for an index that names no image.
    TImageId Id(int index) const { return At(index).id; }
    // The index of image `id`, or -1.
    int IndexOf(TImageId id) const;
    // The identity the next appended image gets.
    TImageId NextId() const { return nextId_; }

    // Appends an image with a copy of `params` as its record and an empty note; returns its
    // index.
    int Append(TEncodedSource source, const TImageParams& params, std::string name);
    // Removes image `index`; false when it names no image.
    bool Remove(int index);
    void Clear();
    // Moves the image at `from` so that it ends at `to` (at the end when `to` is the count or
    // more). Returns its new index, or -1 when `from` names no image.
    int Move(int from, int to);

    const TEncodedSource& Source(int index) const { return At(index).source; }
    // The image's one parameter record. It changes only through SetParams (the whole record) and
    // EditParams (a part of it), which tell the observers.
    const TImageParams& Params(int index) const { return *At(index).params; }
    void SetParams(int index, const TImageParams& params);
    // Hands the image's record to `edit` to change in place, then tells the observers that the
    // record changed. An edit that raises is passed on and not told.
    void EditParams(int index, const std::function<void(TImageParams&)>& edit);
    const std::string& Name(int index) const { return At(index).name; }
    void SetName(int index, std::string name);
    const std::string& Note(int index) const { return At(index).note; }
    void SetNote(int index, std::string note);
    // The notes in image order.
    std::vector<std::string> Notes() const;
    // Empties every note, as closing the window does.
    void ClearNotes();

    const std::string& Annotation() const { return annotation_; }
    void SetAnnotation(std::string annotation);

    // Whether the notebook holds changes since it was last marked saved (opened or saved, or
    // made): an image appended, removed or moved, a record set or edited, a name, a note or the
    // annotation changed. Setting the text a name, note or the annotation already holds, and
    // moving an image to where it stands, change nothing.
    bool Modified() const { return modified_; }
    void MarkSaved() { modified_ = false; }

private:
    struct Image {
        TImageId id = 0;
        TEncodedSource source;
        std::unique_ptr<TImageParams> params;
        std::string name;
        std::string note;
    };
    Image& At(int index) const;
    template <class Call>
    void Tell(Call&& call);

    std::vector<std::unique_ptr<Image>> images_;
    std::string annotation_;
    TImageId nextId_ = 1;
    bool modified_ = false;
    std::vector<INotebookObserver*> observers_;
};

}  // namespace kn
