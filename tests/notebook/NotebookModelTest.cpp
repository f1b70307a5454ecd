/*
 * Tests `TNotebookModel`: an ordered list of images, each with an identity, a name, a note and a
 * record (`TImageParams`), plus one annotation for the whole notebook. Every change is told to the
 * registered observers once it has been made. A change also sets `Modified` until `MarkSaved` is
 * called. `TEncodedSource` reads encoded bytes from memory or from a copy kept in
 * `TEncodedImageCache`. `ChangeLog` writes each observer call as a line of text, so a test can
 * compare a whole sequence at once.
 */
#include "notebook/NotebookModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "tests/support/TempDir.h"

namespace kn::test {
namespace {

// Writes down every change it is told, one line each.
class ChangeLog : public INotebookObserver {
public:
    void ImageAppended(int index) override { Add("append " + std::to_string(index)); }
    void ImageRemoved(int index, TImageId id) override {
        Add("remove " + std::to_string(index) + " id " + std::to_string(id));
    }
    void ImageMoved(int from, int to) override {
        Add("move " + std::to_string(from) + " " + std::to_string(to));
    }
    void ImagesCleared() override { Add("clear"); }
    void ImageChanged(int index, TImageChange what) override {
        // The strings are indexed by the enum's value, so their order has to follow
        // `TImageChange`.
        static const char* const kinds[] = {"name", "note", "record"};
        Add(std::string(kinds[static_cast<int>(what)]) + " " + std::to_string(index));
    }
    void AnnotationChanged() override { Add("annotation"); }

    void Add(std::string line) { lines.push_back(std::move(line)); }
    std::vector<std::string> lines;
};

// A notebook of images named by the letters of `names`, each with the note "<name>|" and a
// record whose Make names it too.
void Fill(TNotebookModel& notebook, const std::string& names) {
    for (char c : names) {
        TImageParams params;
        params.Make = std::string(1, c);
        // `Append` returns the new image's index, which is used here to set its note. An empty
        // source is enough because no bytes are read.
        const int index = notebook.Append(TEncodedSource(), params, std::string(1, c));
        notebook.SetNote(index, std::string(1, c) + "|");
    }
}

// Returns the names in order. Along the way it checks that each image's record and note still
// carry its own letter, which shows they moved with it.
std::string Order(const TNotebookModel& notebook) {
    std::string order;
    for (int i = 0; i < notebook.Count(); ++i) {
        EXPECT_EQ(notebook.Params(i).Make, notebook.Name(i)) << "the record goes with its image";
        EXPECT_EQ(notebook.Note(i), notebook.Name(i) + "|") << "the note goes with its image";
        order += notebook.Name(i);
    }
    return order;
}

TEST(NotebookModelTest, ImagesMoveAndGoWithTheirRecordNameAndNote) {
    TNotebookModel notebook;
    Fill(notebook, "ABCD");
    const TImageId a = notebook.Id(0);
    const TImageParams* recordOfA = &notebook.Params(0);
    struct Case {
        int from, to, at;
        const char* order;
    } const cases[] = {
        {0, 2, 2, "BCAD"},  {2, 0, 0, "ABCD"},  {1, 99, 3, "ACDB"},
        {3, -5, 0, "BACD"}, {7, 0, -1, "BACD"}, {-1, 0, -1, "BACD"},
    };
    for (const Case& c : cases) {
        // `Move` returns the index where the image ends up, or -1. From 1 to 99 clamps to the last
        // index, 3, giving "ACDB". From 3 to -5 clamps to 0, giving "BACD". A source index outside
        // the list changes nothing.
        EXPECT_EQ(notebook.Move(c.from, c.to), c.at) << c.from << " to " << c.to;
        EXPECT_EQ(Order(notebook), c.order) << c.from << " to " << c.to;
    }
    // An image keeps its identity and its one record wherever it goes.
    EXPECT_EQ(notebook.IndexOf(a), 1);
    // The record keeps its address, so moving an image does not copy its record.
    EXPECT_EQ(&notebook.Params(1), recordOfA);

    EXPECT_TRUE(notebook.Remove(1));
    EXPECT_EQ(Order(notebook), "BCD");
    EXPECT_EQ(notebook.IndexOf(a), -1);
    // `Remove` reports an index outside the list by returning false, while `Name` and `SetNote`
    // raise `Error` for one.
    EXPECT_FALSE(notebook.Remove(3));
    EXPECT_FALSE(notebook.Remove(-1));
    EXPECT_THROW(notebook.Name(3), Error);
    EXPECT_THROW(notebook.SetNote(-1, "x"), Error);

    // Identities are never given again, not even after Clear.
    const TImageId last = notebook.Id(2);
    notebook.Clear();
    EXPECT_EQ(notebook.Count(), 0);
    Fill(notebook, "E");
    // The new image's identity is larger than any given before the `Clear`.
    EXPECT_GT(notebook.Id(0), last);
}

TEST(NotebookModelTest, ObserversAreToldOfEveryChangeAfterItIsMade) {
    TNotebookModel notebook;
    ChangeLog log;
    notebook.AddObserver(&log);
    // The second registration of the same observer is ignored, as each change shows up only once
    // in the log.
    notebook.AddObserver(&log);  // once only
    Fill(notebook, "AB");
    notebook.SetName(1, "b");
    notebook.SetParams(0, TImageParams());
    notebook.Move(0, 1);
    const TImageId removed = notebook.Id(0);
    notebook.Remove(0);
    notebook.SetAnnotation("trip");
    notebook.SetAnnotation("trip");  // no change, nothing told
    notebook.ClearNotes();
    notebook.Clear();
    // `SetName(1)` is told as "name 1" and `SetParams(0)` as "record 0". The second
    // `SetAnnotation` with the same text is not told. `ClearNotes` is told as a note change of the
    // one image left, and `Clear` as a single "clear" with no removals.
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{
                  "append 0", "note 0", "append 1", "note 1", "name 1", "record 0", "move 0 1",
                  "remove 0 id " + std::to_string(removed), "annotation", "note 0", "clear"}));
    // `Clear` removes the images but keeps the annotation.
    EXPECT_EQ(notebook.Annotation(), "trip") << "the annotation is not an image's";

    // What an observer sees when it is told is the notebook after the change.
    struct Checker : INotebookObserver {
        TNotebookModel* notebook = nullptr;
        std::string seen;
        // Reading the name inside the call shows that `Append` has set the name before it tells
        // the observers.
        void ImageAppended(int index) override { seen += notebook->Name(index); }
    } checker;
    checker.notebook = &notebook;
    notebook.AddObserver(&checker);
    notebook.RemoveObserver(&log);
    log.lines.clear();
    Fill(notebook, "XY");
    EXPECT_EQ(checker.seen, "XY");
    EXPECT_TRUE(log.lines.empty());
    // The checker is destroyed before the notebook, so it is removed to keep the notebook from
    // holding a pointer to it.
    notebook.RemoveObserver(&checker);
}

TEST(NotebookModelTest, NotesAndRecordsAreCopiesOfWhatWasGiven) {
    TNotebookModel notebook;
    TImageParams given;
    given.Make = "camera";
    given.IptcInfo.AddText(2, 25, "key");
    notebook.Append(TEncodedSource(), given, "one");
    given.Make = "changed later";
    // `Append` keeps its own copy of the record, so later changes to `given` do not reach it.
    EXPECT_EQ(notebook.Params(0).Make, "camera");
    EXPECT_EQ(notebook.Params(0).IptcInfo.FindItem(2, 25), 0);
    EXPECT_EQ(notebook.Params(0).Owner(), nullptr);
    // `Notes` gives one string per image, empty for an image without a note.
    EXPECT_EQ(notebook.Notes(), (std::vector<std::string>{""}));
    notebook.SetNote(0, "a|b|");
    notebook.ClearNotes();
    EXPECT_EQ(notebook.Notes(), (std::vector<std::string>{""}));
}

// Each change, made on a notebook of the images "AB" (notes "A|", "B|", annotation "trip")
// that was just marked saved, and whether the notebook then holds changes.
TEST(NotebookModelTest, ItKnowsWhetherItHoldsChangesSinceItWasSaved) {
    // Each case starts from a fresh notebook, so the cases do not depend on each other.
    const struct {
        const char* what;
        std::function<void(TNotebookModel&)> change;
        bool modified;
    } cases[] = {
        {"nothing", [](TNotebookModel&) {}, false},
        {"append", [](TNotebookModel& n) { Fill(n, "C"); }, true},
        {"remove", [](TNotebookModel& n) { n.Remove(1); }, true},
        {"remove of no image", [](TNotebookModel& n) { n.Remove(5); }, false},
        {"move", [](TNotebookModel& n) { n.Move(0, 1); }, true},
        {"move to where it stands", [](TNotebookModel& n) { n.Move(1, 7); }, false},
        {"move of no image", [](TNotebookModel& n) { n.Move(4, 0); }, false},
        {"clear", [](TNotebookModel& n) { n.Clear(); }, true},
        {"record set", [](TNotebookModel& n) { n.SetParams(0, TImageParams()); }, true},
        {"record edited in place",
         [](TNotebookModel& n) {
             // An edit in place counts as a change just like `SetParams`.
             n.EditParams(1, [](TImageParams& p) { p.IptcInfo.AddText(2, 25, "key"); });
         },
         true},
        {"record edit that raises",
         [](TNotebookModel& n) {
             // An edit that raises leaves the notebook unmodified, and the exception reaches the
             // caller.
             EXPECT_THROW(n.EditParams(1, [](TImageParams&) { throw Error("refused"); }), Error);
         },
         false},
        {"name", [](TNotebookModel& n) { n.SetName(0, "a"); }, true},
        {"the same name", [](TNotebookModel& n) { n.SetName(0, "A"); }, false},
        {"note", [](TNotebookModel& n) { n.SetNote(1, "b|"); }, true},
        {"the same note", [](TNotebookModel& n) { n.SetNote(1, "B|"); }, false},
        {"notes cleared", [](TNotebookModel& n) { n.ClearNotes(); }, true},
        {"annotation", [](TNotebookModel& n) { n.SetAnnotation("Trip"); }, true},
        {"the same annotation", [](TNotebookModel& n) { n.SetAnnotation("trip"); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TNotebookModel notebook;
        EXPECT_FALSE(notebook.Modified()) << "a new notebook holds nothing to save";
        Fill(notebook, "AB");
        notebook.SetAnnotation("trip");
        // A new notebook is unmodified; filling it and setting the annotation marks it as
        // modified.
        EXPECT_TRUE(notebook.Modified());
        notebook.MarkSaved();
        c.change(notebook);
        EXPECT_EQ(notebook.Modified(), c.modified);
        notebook.MarkSaved();
        EXPECT_FALSE(notebook.Modified());
    }

    // Clearing notes that are all empty, or an empty notebook, changes nothing.
    TNotebookModel notebook;
    notebook.Clear();
    notebook.Append(TEncodedSource(), TImageParams(), "X");
    notebook.MarkSaved();
    notebook.ClearNotes();
    // With every note already empty, `ClearNotes` does not set `Modified`.
    EXPECT_FALSE(notebook.Modified());
    bool edited = false;
    // An index outside the list raises before the function is called.
    EXPECT_THROW(notebook.EditParams(1, [&](TImageParams&) { edited = true; }), Error);
    EXPECT_FALSE(edited) << "no record to hand out";
    EXPECT_FALSE(notebook.Modified());

    // An edit in place changes the one record and is told to the observers as a change of the
    // record once it is made; one that raises is not told.
    ChangeLog log;
    notebook.AddObserver(&log);
    const TImageParams* record = &notebook.Params(0);
    // `EditParams` hands out the stored record itself, not a copy, and tells the observers only
    // after the function returns.
    notebook.EditParams(0, [&](TImageParams& p) {
        EXPECT_EQ(&p, record);
        EXPECT_TRUE(log.lines.empty()) << "told before the edit was made";
        p.Make = "edited";
    });
    EXPECT_EQ(notebook.Params(0).Make, "edited");
    EXPECT_EQ(log.lines, (std::vector<std::string>{"record 0"}));
    // An edit that raises is not told to the observers; the log still holds only the earlier line.
    EXPECT_THROW(notebook.EditParams(0, [](TImageParams&) { throw Error("refused"); }), Error);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"record 0"}));
    notebook.RemoveObserver(&log);
}

TEST(NotebookModelTest, EncodedSourcesReadWhereTheBytesAreKept) {
    ScopedUserHome home;
    TEncodedImageCache cache;
    const std::vector<uint8_t> file = {0xFF, 0xD8, 0xFF, 0xD9, 't', 'a', 'i', 'l'};
    // `Store` keeps a copy of the eight bytes in the cache and returns a handle that the sources
    // below share.
    const auto copy = cache.Store(file);

    // A default source is empty and reads nothing.
    EXPECT_TRUE(TEncodedSource().Empty());
    EXPECT_TRUE(TEncodedSource().Read().empty());
    EXPECT_EQ(TEncodedSource::InMemory({1, 2, 3}).Read(), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(TEncodedSource::InMemory({1}).NotebookFile(), nullptr);

    const TEncodedSource whole = TEncodedSource::CopyOf(copy);
    EXPECT_EQ(whole.Read(), file);
    EXPECT_EQ(whole.NotebookFile(), nullptr) << "only a notebook's image is copied whole";

    // A notebook image reads only its first `length` bytes, here the 4 of the JPEG part without
    // the 4-byte tail. It also reports the cached copy as its notebook file.
    const TEncodedSource image = TEncodedSource::NotebookImage(copy, 4);
    EXPECT_EQ(image.Read(), (std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xD9}));
    EXPECT_EQ(image.NotebookFile(), copy);
    // A length beyond the copy's 8 bytes reads the whole copy, with no error.
    EXPECT_EQ(TEncodedSource::NotebookImage(copy, 100).Read(), file) << "no more than there is";
    EXPECT_THROW(TEncodedSource::CopyOf(nullptr), Error);
}

}  // namespace
}  // namespace kn::test
