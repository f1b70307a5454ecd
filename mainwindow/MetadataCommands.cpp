#include "mainwindow/MetadataCommands.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "codec/QtBitmap.h"
#include "mainwindow/ImageStore.h"
#include "mainwindow/logic/IptcItems.h"
#include "mainwindow/logic/MetadataGridEdits.h"
#include "mainwindow/logic/MetadataGrids.h"
#include "metadata/ByteSink.h"
#include "metadata/ExifBlock.h"
#include "metadata/JpegExifReplace.h"
#include "metadata/JpegReader.h"
#include "metadata/JpegWriter.h"
#include "metadata/XmpTwins.h"
#include "platform/base/Error.h"
#include "platform/bitmap/Geometry.h"
#include "platform/bitmap/Resample.h"
#include "widgets/ImageView.h"
#include "widgets/StringGrid.h"

namespace kn {
namespace {

// The image the commands work on, or -1 when there is none.
int SelectedImage(const TMetadataCommandParts& parts) {
    const int index = parts.Images.Selected();
    return index >= 0 && index < parts.Images.Count() ? index : -1;
}

// The value cells of the first `rows` data rows, as UTF-8.
std::vector<std::string> ValueCells(const TStringGrid& grid, size_t rows) {
    std::vector<std::string> cells;
    cells.reserve(rows);
    for (size_t row = 1; row <= rows; ++row)
        cells.push_back(grid.Cells(1, static_cast<int>(row)).toStdString());
    return cells;
}

// The record passes through a JPEG in memory: written with the record, its EXIF segment replaced
// by that of the cleared record, and read back (header and segments only: the pixels are of no
// further use, the refresh shows the image's own picture again).
void ClearExifThroughJpeg(const TImageBitmap& image, TImageParams& record,
                          const std::string& name) {
    try {
        std::vector<uint8_t> written;
        TVectorSink sink(written);
        SaveJpegToSink(sink, image, record);
        record.ClearExifFields();
        std::vector<uint8_t> replaced;
        // A JPEG whose EXIF segment cannot be replaced is read back as it was written.
        if (!ReplaceJpegStreamExif(written, replaced, record))
            replaced = std::move(written);
        record.ResetMetadata();
        TProgressRecord progress;
        TJpegReadOptions options;
        options.ParamsOnly = true;
        const TJpegReadResult result =
            DecodeJpegStream(replaced, nullptr, record, progress, options);
        if (!result.Error.empty())
            throw Error(result.Error);
    } catch (const Error& e) {
        throw Error("Cannot clear the EXIF data of \"" + name + "\": " + e.what());
    }
}

// The preview's copy of the record takes the IPTC lists and the XMP packet of the notebook's
// record, which an IPTC command has just edited.
void CopyIptcToPreview(const TMetadataCommandParts& parts, int index) {
    const TImageParams& record = parts.Images.Params(index);
    TImageParams& preview = parts.Preview.IOParams();
    preview.IptcInfo.CopyItemsFrom(&record.IptcInfo);
    preview.XmpPacket = record.XmpPacket;
}

}  // namespace

void ClearExif(const TMetadataCommandParts& parts) {
    const int index = SelectedImage(parts);
    if (index < 0)
        return;
    parts.ExifThumbnail.Clear();
    parts.ExifThumbnail.repaint();
    parts.ExifGrid.CommitEdit();

    // The pass runs on a copy: a failure leaves every record as it was.
    TImageParams& preview = parts.Preview.IOParams();
    TImageParams cleared;
    cleared.CopyAllFrom(preview);
    ClearExifThroughJpeg(BitmapFromQImage(parts.Preview.Image()), cleared,
                         parts.Images.Name(index).toStdString());
    ClearExifXmpTwins(cleared);
    preview.CopyAllFrom(cleared);
    parts.Images.SetParams(index, preview);

    for (int row = 1; row < parts.ExifGrid.RowCount(); ++row) {
        parts.ExifGrid.SetCells(0, row, QString());
        parts.ExifGrid.SetCells(1, row, QString());
    }
    parts.Refresh(index);
}

namespace {

// Turns a thumbnail made of the upright picture back as the picture is stored, at the width it
// was made.
void StoreAsThePictureIs(TImageBitmap& thumbnail, int orientation) {
    const int width = thumbnail.Width();
    UndoExifOrientation(thumbnail, orientation);
    if (OrientationSwapsSides(orientation)) {
        const int64_t height = int64_t{width} * thumbnail.Height() / thumbnail.Width();
        thumbnail = Resample(
            thumbnail, width,
            static_cast<int>(std::clamp<int64_t>(height, 1, TImageBitmap::kMaxSide)), rfTriangle);
    }
}

}  // namespace

void SaveExifChanges(const TMetadataCommandParts& parts) {
    const int index = SelectedImage(parts);
    if (index < 0)
        return;
    parts.ExifGrid.CommitEdit();
    TImageParams& preview = parts.Preview.IOParams();
    const bool hadExif = preview.HasExif;
    // Reads the whole grid before it stores anything: a cell it cannot read changes nothing.
    ExifGridToParams(ValueCells(parts.ExifGrid, kExifGridRows.size()), parts.DecimalSeparator,
                     preview);
    // An image that had no EXIF gets an EXIF segment when it is next saved as JPEG, with what
    // EXIF requires beside the typed values.
    if (!hadExif) {
        const QSize size = parts.Images.ImageSize(index);
        GiveNewExif(preview, size.width(), size.height());
    }
    if (parts.AddThumbnail) {
        preview.MakeExifThumbnail();
        // Made of the picture as shown (upright by the Orientation it was stored with); kept as
        // the picture is stored, which is how readers expect an EXIF thumbnail.
        if (preview.ExifThumbnail && !preview.ExifThumbnail->Empty())
            StoreAsThePictureIs(*preview.ExifThumbnail, parts.Images.Params(index).Orientation);
    }
    parts.Images.SetParams(index, preview);
    parts.Refresh(index);
}

void ClearIptc(const TMetadataCommandParts& parts) {
    const int index = SelectedImage(parts);
    if (index < 0)
        return;
    // A cell left in its editor would be written back into the emptied column later.
    parts.IptcGrid.CommitEdit();
    parts.Images.EditParams(index, [](TImageParams& record) {
        record.IptcInfo.Clear();
        ClearIptcXmpTwins(record);
    });
    CopyIptcToPreview(parts, index);
    for (size_t row = 1; row <= IptcItems.size(); ++row)
        parts.IptcGrid.SetCells(1, static_cast<int>(row), QString());
}

void SaveIptcChanges(const TMetadataCommandParts& parts) {
    const int index = SelectedImage(parts);
    if (index < 0)
        return;
    parts.IptcGrid.CommitEdit();
    // The edits are worked out on the notebook's record and copied to the preview's, which is
    // equal to it.
    const std::vector<std::string> cells = ValueCells(parts.IptcGrid, IptcItems.size());
    parts.Images.EditParams(index,
                            [&cells](TImageParams& record) { IptcGridToParams(cells, record); });
    CopyIptcToPreview(parts, index);
}

}  // namespace kn
