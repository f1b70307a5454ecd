#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "metadata/ImageParams.h"
#include "metadata/MemoryStream.h"
#include "metadata/ProgressRecord.h"
#include "metadata/TiffDirectory.h"
#include "metadata/TiffTypes.h"

namespace kn {

class TImageBitmap;

// The TIFF writer: always little-endian ("II"). A value that does not fit in its entry's 4-byte
// field goes to a value area written at the next even stream position when the entry is built;
// the entries themselves are collected in a list and written later, sorted by tag, as one
// directory. Every offset is a stream position, so the stream must begin with the TIFF header.
//
// The stream grows as it is written, so no write can fall short; running out of memory raises.

using TTiffEntryList = std::vector<TTIFFEntry>;
// The present-tag set of a record (ExifTagSet): an entry built with a set is added only when its
// tag is in it; null means no condition.
using TExifTagSet = std::vector<uint16_t>;

inline constexpr double kTiffRationalTolerance = 5e-9;

// Makes the stream position even (writing one zero byte) and returns it.
uint64_t AlignTiffOutput(TMemoryStream& stream);

struct TTiffRational {
    int32_t Numerator = 0;
    int32_t Denominator = 1;
    bool operator==(const TTiffRational&) const = default;
};

// A continued-fraction approximation within `tolerance`. Never overflows: it keeps the last
// convergent whose terms fit in 32 signed bits, magnitudes beyond them are held to the largest
// fraction, and NaN gives 0/1.
TTiffRational DoubleToRational(double value, double tolerance = kTiffRationalTolerance);

// Entry builders: each adds at most one entry.
void AddTiffLongEntry(TTiffEntryList& list, uint16_t tag, uint32_t value);
// The low 16 bits of the value.
void AddTiffShortEntry(TTiffEntryList& list, uint16_t tag, int32_t value,
                       const TExifTagSet* set = nullptr);
void AddTiffByteEntry(TTiffEntryList& list, uint16_t tag, uint8_t value);
// UNDEFINED with count 1: the value's low byte is the one byte.
void AddTiffUndefinedEntry(TTiffEntryList& list, uint16_t tag, int32_t value,
                           const TExifTagSet* set = nullptr);
// ASCII (or BYTE) whose count is the string's length, no zero added. Up to 4 bytes lie in the
// entry (an empty string gives count 0); a longer string goes to a value area, so the count
// always matches the data.
void AddTiffInEntryAscii(TTiffEntryList& list, TMemoryStream& stream, uint16_t tag,
                         std::string_view text);
void AddTiffInEntryBytes(TTiffEntryList& list, TMemoryStream& stream, uint16_t tag,
                         std::string_view bytes);
void AddTiffInEntryUndefined(TTiffEntryList& list, TMemoryStream& stream, uint16_t tag,
                             std::string_view bytes);
// ASCII: nothing for an empty string, in the entry up to 4 characters (no zero), else the
// characters and a closing zero in a value area.
void AddTiffAsciiEntry(TTiffEntryList& list, TMemoryStream& stream, uint16_t tag,
                       std::string_view text);
// BYTE: the UTF-16 little-endian code units and a closing zero unit; nothing when empty.
void AddTiffUtf16Entry(TTiffEntryList& list, TMemoryStream& stream, uint16_t tag,
                       std::u16string_view text);
// One fraction in a value area; `type` is kTiffRational or kTiffSRational.
void AddTiffRationalEntry(TTiffEntryList& list, TMemoryStream& stream, uint16_t tag,
                          const TExifTagSet* set, double value, uint16_t type = kTiffRational);
void AddTiffRationalArrayEntry(TTiffEntryList& list, TMemoryStream& stream, uint16_t tag,
                               std::span<const double> values);
// One or two values in the entry, more in a value area.
void AddTiffShortArrayEntry(TTiffEntryList& list, TMemoryStream& stream, uint16_t tag,
                            std::span<const int32_t> values);
void AddTiffLongArrayEntry(TTiffEntryList& list, TMemoryStream& stream, uint16_t tag,
                           std::span<const uint32_t> values);
// UNDEFINED: the maker note written by its handler at the next even position. Nothing is added,
// and nothing is left in the stream, when the handler holds no directory or refuses to write.
void AddTiffMakerNoteEntry(TTiffEntryList& list, TMemoryStream& stream, uint16_t tag,
                           TTagsHandler& handler);
// UserComment (37510): the 8-byte code and the text. An empty code counts as "UNICODE"; nothing
// is added for an empty text or a code that is not 8 bytes long. See TiffUserCommentWriting.cpp.
void AddTiffUserCommentEntry(TTiffEntryList& list, TMemoryStream& stream, std::string_view code,
                             std::u16string_view text);

// Orders entries by tag.
int CompareTiffEntries(const TTIFFEntry& a, const TTIFFEntry& b);
void SortTiffEntries(TTiffEntryList& list);

// Writes the list as a directory at the next even position: the 16-bit count, the entries
// sorted by tag, the next-directory offset. Returns the directory's offset; the list is emptied.
uint32_t WriteTiffDirectory(TTiffEntryList& list, TMemoryStream& stream, uint32_t nextOffset);

// Tag 33723: the record's IPTC block in its form without header, counted in LONGs (padded with
// zero bytes to a multiple of 4). Nothing when the record has no IPTC items.
void WriteTiffIptc(TTiffEntryList& list, TMemoryStream& stream, const TImageParams& params,
                   TProgressRecord& progress);
// Tag 700: the record's XMP packet as BYTEs, always in a value area. Nothing when it is empty.
void WriteTiffXmp(TTiffEntryList& list, TMemoryStream& stream, const TImageParams& params,
                  TProgressRecord& progress);

// Adds an image's entries to the directory being built and writes their value areas and the
// pixel data into the stream. A TIFF file writer passes its own (uncompressed strips, ICC
// profile ...); without one, an image is written as one JPEG strip with its
// JPEGInterchangeFormat entries, which is the form of the EXIF thumbnail directory.
using TTiffImageWriter =
    std::function<void(TTiffEntryList& list, TMemoryStream& stream, const TImageBitmap& image,
                       const TImageParams& params, TProgressRecord& progress)>;

// The image as the EXIF standard has a JPEG thumbnail's directory (IFD1): compression 6 and the
// JPEG data at JPEGInterchangeFormat with its length, encoded at the record's TIFF JPEG quality;
// the JPEG data tells its size, colours and sampling, so no strip, size or colour tag is written
// (readers and validators take those for a picture of another kind).
void WriteTiffJpegImage(TTiffEntryList& list, TMemoryStream& stream, const TImageBitmap& image,
                        const TImageParams& params, TProgressRecord& progress);

// The resolution an EXIF thumbnail's directory states (EXIF requires one there): what every
// camera writes.
inline constexpr int32_t kExifThumbnailDpi = 72;

// Writes one directory whose entries come from the record (the EXIF directories when HasExif,
// else the image description and the resolution) and, with an image, from the image together
// with the record's IPTC and XMP tags.
//
// New stream (Append off): the header, the value areas and the directory; returns 1. Append:
// the stream (from its start) must hold a little-endian TIFF structure that this writer made;
// the new directory goes into its chain at the record's TIFF load index and the result is the
// number of directories in the chain. A stream that is not little-endian is left untouched,
// sets Aborting and gives 0. When Aborting is set before the directory is written, neither the
// directory nor the header is written.
struct TTiffEncodeOptions {
    // Add the directory to the structure the stream holds instead of starting a new one.
    bool Append = false;
    // Writes the image's entries and data; empty for the JPEG form.
    TTiffImageWriter ImageWriter;
    // The EXIF block of a JPEG file: its EXIF directory also says how the JPEG's components are
    // ordered (ComponentsConfiguration), which EXIF requires of compressed pictures only.
    bool JpegExif = false;
};
int EncodeTiffStream(TMemoryStream& stream, const TImageBitmap* image, TImageParams& params,
                     TProgressRecord& progress, const TTiffEncodeOptions& options = {});

}  // namespace kn
