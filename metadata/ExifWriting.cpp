/*
 * Builds the TIFF entries of a record's IFD0, EXIF and GPS directories by walking the kExifFields
 * table, deciding per row whether the field is written at all (Written) and then dispatching on
 * the kind of member the row refers to (std::visit over RefIn) to the matching TIFF entry adder.
 * Value areas go into the one shared stream as entries are added, so their order in the stream
 * follows the table's order. WriteExifDirectory adds IFD0's entries first, then writes the EXIF
 * directory and points IFD0 at it, and writes the GPS directory only when some GPS field is
 * present. CollectExifEntries builds the same three lists but writes no directory and adds no
 * pointer entry.
 */
#include "metadata/ExifWriting.h"

#include <algorithm>
#include <charconv>
#include <type_traits>
#include <variant>

#include "metadata/ExifFields.h"
#include "metadata/GpsVersion.h"
#include "metadata/TiffTagNames.h"

namespace kn {

namespace {

bool InSet(const TExifTagSet& set, uint16_t tag) {
    return std::find(set.begin(), set.end(), tag) != set.end();
}

// The reference byte kept as decimal text; 0 when the text is not a number.
uint8_t AltitudeRefByte(const std::string& text) {
    int32_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') {
        ++first;
    }
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || first == last) {
        return 0;
    }
    return static_cast<uint8_t>(value);
}

// Whether the writer writes the field of the record at all.
bool Written(const TExifField& field, const TImageParams& p) {
    // Optional fields follow ExifTagSet alone, which the SetOptional setters keep in step with the
    // value, so such a field at its absent value is not written.
    if (field.Optional()) {
        return InSet(p.ExifTagSet, field.Tag);
    }
    // GPS fields go through GpsFieldPresent, so a GPS entry is only written when the field is
    // present in the sense the header states.
    if (field.Directory == TExifDirectory::Gps) {
        return GpsFieldPresent(field, p);
    }
    switch (field.When) {
        case TExifWhen::Always:
            return true;
        case TExifWhen::NotNegative:
            // Only the first integer of the field is checked: a negative first value keeps the
            // entry out.
            return std::get<std::span<int32_t>>(field.RefIn(p))[0] >= 0;
        case TExifWhen::Held:
            break;
    }
    // Held fields, and any When value the switch leaves, are written whenever the field is not at
    // its absent value.
    return !IsExifFieldAbsent(field, p);
}

void AddText(TTiffEntryList& list, TMemoryStream& stream, const TExifField& field,
             const std::string& text) {
    switch (field.Form) {
        case TExifForm::Counted:
            if (field.Type == kTiffUndefined) {
                // The versions: four characters without a zero, of type UNDEFINED.
                const bool version = &field == &ExifFieldOf<&TImageParams::ExifVersion>();
                AddTiffInEntryUndefined(list, stream, field.Tag,
                                        version && text.empty() ? kDefaultExifVersion : text);
            } else {
                AddTiffInEntryAscii(list, stream, field.Tag, text);
            }
            break;
        case TExifForm::GpsVersion:
            AddTiffInEntryBytes(list, stream, field.Tag, TextToGpsVersion(text));
            break;
        case TExifForm::DecimalByte:
            AddTiffByteEntry(list, field.Tag, AltitudeRefByte(text));
            break;
        // No entry of its own: the code is written together with the user comment, from
        // UserCommentCode, on the UNDEFINED UTF-16 path of AddFieldEntry.
        case TExifForm::CommentCode:
            break;
        default:
            AddTiffAsciiEntry(list, stream, field.Tag, text);
            break;
    }
}

void AddIntegers(TTiffEntryList& list, TMemoryStream& stream, const TExifField& field,
                 std::span<const int32_t> values) {
    // Every branch but LeadingValues uses only the first value, so the span must not be empty.
    const int32_t value = values[0];
    if (field.Type == kTiffUndefined) {
        AddTiffUndefinedEntry(list, field.Tag, value);
    } else if (field.Form == TExifForm::InchUnit) {
        // Whatever the record holds, the entry holds 2.
        AddTiffShortEntry(list, field.Tag, 2);
    } else if (field.Form == TExifForm::LongAbove16Bits && (value < 0 || value > 0xFFFF)) {
        // The reader takes a LONG whole, where a SHORT would lose the high bits.
        AddTiffLongEntry(list, field.Tag, static_cast<uint32_t>(value));
    } else if (field.Form == TExifForm::LeadingValues) {
        // Trailing values equal to the row's absent value are dropped, keeping at least one: {5,
        // 3, absent, absent} writes two SHORTs, {absent, absent} writes one.
        const auto absent = static_cast<int32_t>(field.Absent);
        size_t count = values.size();
        while (count > 1 && values[count - 1] == absent) {
            --count;
        }
        AddTiffShortArrayEntry(list, stream, field.Tag, values.first(count));
    } else {
        // For a LongAbove16Bits field this branch only sees values within 0..0xFFFF, e.g. 640 is a
        // SHORT while 70000 took the LONG branch above.
        AddTiffShortEntry(list, field.Tag, value);
    }
}

// The entry of one field as its row says, its value area written into the stream.
void AddFieldEntry(TTiffEntryList& list, TMemoryStream& stream, const TExifField& field,
                   TImageParams& p) {
    std::visit(
        [&](auto value) {
            using T = decltype(value);
            if constexpr (std::is_same_v<T, std::string*>) {
                AddText(list, stream, field, *value);
            } else if constexpr (std::is_same_v<T, std::u16string*>) {
                if (field.Type == kTiffUndefined) {
                    // The user comment's tag is not passed; the record's UserCommentCode goes with
                    // the text.
                    AddTiffUserCommentEntry(list, stream, p.UserCommentCode, *value);
                } else {
                    AddTiffUtf16Entry(list, stream, field.Tag, *value);
                }
            } else if constexpr (std::is_same_v<T, std::span<double>>) {
                // Only the single-value form passes the row's type; arrays are written by the
                // array adder without it.
                if (field.Count == 1) {
                    AddTiffRationalEntry(list, stream, field.Tag, nullptr, value[0], field.Type);
                } else {
                    AddTiffRationalArrayEntry(list, stream, field.Tag, value);
                }
            } else if constexpr (std::is_same_v<T, std::span<int32_t>>) {
                AddIntegers(list, stream, field, value);
            } else {
                AddTiffMakerNoteEntry(list, stream, field.Tag, *value);
            }
        },
        field.RefIn(p));
}

// The entries of one directory's fields, in the table's order.
void AddEntries(TExifDirectory which, TTiffEntryList& list, TMemoryStream& stream,
                TImageParams& p) {
    for (const TExifField& field : kExifFields) {
        if (field.Directory == which && Written(field, p)) {
            AddFieldEntry(list, stream, field, p);
        }
    }
}

void AddIfd0Entries(TTiffEntryList& list, TMemoryStream& stream, TImageParams& p) {
    AddEntries(TExifDirectory::Ifd0, list, stream, p);
    // The orientation is a record member of its own; its entry holds its value.
    AddTiffShortEntry(list, kTiffTagOrientation, p.TiffOrientation);
}

}  // namespace

namespace {

void AddExifEntries(TTiffEntryList& exif, TMemoryStream& stream, TImageParams& params,
                    bool jpegExif) {
    AddEntries(TExifDirectory::Exif, exif, stream, params);
    if (jpegExif) {
        // Y, Cb, Cr, nothing: the record holds no field for it, every JPEG is coded so.
        AddTiffInEntryUndefined(exif, stream, kTiffTagComponentsConfiguration,
                                std::string_view("\x01\x02\x03\x00", 4));
    }
}

}  // namespace

void WriteExifDirectory(TTiffEntryList& ifd0, TMemoryStream& stream, TImageParams& params,
                        TProgressRecord& progress, bool jpegExif) {
    // IFD0's entries are added first so their value areas come before the EXIF directory in the
    // stream; `ifd0` itself is only filled here, never written.
    AddIfd0Entries(ifd0, stream, params);
    TTiffEntryList exif;
    AddExifEntries(exif, stream, params, jpegExif);
    // The EXIF directory is written now and the offset it was written at becomes the value of
    // IFD0's pointer entry.
    AddTiffLongEntry(ifd0, kTiffTagExifIfd, WriteTiffDirectory(exif, stream, 0));
    if (AnyGpsFieldPresent(params)) {
        WriteGpsDirectory(ifd0, stream, params, progress);
    }
}

void WriteGpsDirectory(TTiffEntryList& ifd0, TMemoryStream& stream, TImageParams& params,
                       TProgressRecord& /*progress*/) {
    TTiffEntryList gps;
    AddEntries(TExifDirectory::Gps, gps, stream, params);
    AddTiffLongEntry(ifd0, kTiffTagGpsIfd, WriteTiffDirectory(gps, stream, 0));
}

bool GpsFieldPresent(const TExifField& field, const TImageParams& params) {
    // A tag read from the file makes the field present even when it holds its absent value.
    if (std::find(params.GpsTagSet.begin(), params.GpsTagSet.end(), field.Tag) !=
        params.GpsTagSet.end()) {
        return true;
    }
    // The reader stores the text 0 for a missing altitude reference.
    if (&field == &ExifFieldOf<&TImageParams::GPSAltitudeRef>()) {
        // So a reference of 0 is written only when its tag was read; an edit that sets it to "0"
        // on a record without it adds nothing.
        return !params.GPSAltitudeRef.empty() && params.GPSAltitudeRef != "0";
    }
    return !IsExifFieldAbsent(field, params);
}

bool AnyGpsFieldPresent(const TImageParams& params) {
    return std::any_of(kExifFields.begin(), kExifFields.end(), [&](const TExifField& field) {
        return field.Directory == TExifDirectory::Gps && GpsFieldPresent(field, params);
    });
}

TExifEntryLists CollectExifEntries(TMemoryStream& stream, TImageParams& params, bool jpegExif) {
    TExifEntryLists lists;
    AddIfd0Entries(lists.Ifd0, stream, params);
    AddExifEntries(lists.Exif, stream, params, jpegExif);
    // Unlike WriteExifDirectory, the GPS list is built unconditionally; it is empty when no GPS
    // field is present, since each row still passes Written.
    AddEntries(TExifDirectory::Gps, lists.Gps, stream, params);
    return lists;
}

}  // namespace kn
