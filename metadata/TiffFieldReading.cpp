#include "metadata/TiffFieldReading.h"

#include <cmath>
#include <string>

#include "metadata/GpsVersion.h"

namespace kn {

namespace {

enum class TReadRule {
    Standard,       // by the field's kind: string, wide string, fraction(s), integer(s)
    Skip,           // filled by the decoder itself
    InEntryString,  // the entry's own bytes, terminating zero kept
    GpsVersion,     // in-entry bytes as dotted text
    AltitudeRef,    // integer written in decimal
    OneByte,        // the first byte of the value field in file order
};

// How a field is read follows from how its row says it is written.
TReadRule RuleOf(const TExifField& field) {
    using P = TImageParams;
    // The description comes from the TIFF image description, the resolutions become DPI, the
    // user comment is read with its code.
    if (&field == &ExifFieldOf<&P::ImageDescription>() ||
        &field == &ExifFieldOf<&P::XResolution>() || &field == &ExifFieldOf<&P::YResolution>() ||
        &field == &ExifFieldOf<&P::UserComment>() ||
        &field == &ExifFieldOf<&P::UserCommentCode>()) {
        return TReadRule::Skip;
    }
    switch (field.Form) {
        case TExifForm::Counted:
            return TReadRule::InEntryString;
        case TExifForm::GpsVersion:
            return TReadRule::GpsVersion;
        case TExifForm::DecimalByte:
            return TReadRule::AltitudeRef;
        default:
            break;
    }
    return field.Kind == TExifFieldKind::Integer && field.Type == kTiffUndefined
               ? TReadRule::OneByte
               : TReadRule::Standard;
}

// The default passed for a missing tag: the field's absent value, but for ResolutionUnit,
// which reads as 2 (inch) when the file does not say.
double DefaultOf(const TExifField& field) {
    return field.Form == TExifForm::InchUnit ? 2 : field.Absent;
}

int32_t OneByte(const TTIFFDirectory& dir, uint16_t tag) {
    const int index = FindTiffTag(tag, dir);
    if (index < 0) {
        return -1;
    }
    const uint32_t v = dir.Entries[index].Value;
    return static_cast<int32_t>(dir.LittleEndian ? v & 0xFF : v >> 24);
}

void StoreInteger(const TExifField& field, TImageParams& params, int32_t value) {
    if (field.SetInteger) {
        (params.*field.SetInteger)(value);
    } else {
        std::get<std::span<int32_t>>(field.RefIn(params))[0] = value;
    }
}

void StoreReal(const TExifField& field, TImageParams& params, double value) {
    if (field.SetReal) {
        (params.*field.SetReal)(value);
    } else {
        std::get<std::span<double>>(field.RefIn(params))[0] = value;
    }
}

void ReadStandard(const TExifField& field, const TTIFFDirectory& dir, TImageParams& params) {
    const double def = DefaultOf(field);
    switch (field.Kind) {
        case TExifFieldKind::Text:
            ReadTiffString(dir, field.Tag, true, *std::get<std::string*>(field.RefIn(params)));
            break;
        case TExifFieldKind::WideText:
            ReadTiffWideString(dir, field.Tag, *std::get<std::u16string*>(field.RefIn(params)));
            break;
        case TExifFieldKind::MakerNote:
            ReadTiffMakerNote(dir, field.Tag, *std::get<TTagsHandler*>(field.RefIn(params)));
            break;
        case TExifFieldKind::Real:
            if (field.Count == 1) {
                StoreReal(field, params, ReadTiffRational(dir, field.Tag, def));
            } else {
                const std::span<double> values = std::get<std::span<double>>(field.RefIn(params));
                for (int i = 0; i < field.Count; ++i) {
                    values[i] = ReadTiffRationalItem(dir, field.Tag, i, def);
                }
            }
            break;
        case TExifFieldKind::Integer:
            if (field.Count == 1) {
                StoreInteger(field, params,
                             ReadTiffInteger(dir, field.Tag, static_cast<int32_t>(def)));
            } else {
                const std::span<int32_t> values = std::get<std::span<int32_t>>(field.RefIn(params));
                for (int i = 0; i < field.Count; ++i) {
                    values[i] = ReadTiffIntegerItem(dir, field.Tag, i, static_cast<int32_t>(def));
                }
            }
            break;
    }
}

}  // namespace

void ReadExifTableFields(TExifDirectory which, const TTIFFDirectory& dir, TImageParams& params) {
    for (const TExifField& field : kExifFields) {
        if (field.Directory != which) {
            continue;
        }
        switch (RuleOf(field)) {
            case TReadRule::Standard:
                ReadStandard(field, dir, params);
                break;
            case TReadRule::Skip:
                break;
            case TReadRule::InEntryString:
                ReadTiffInEntryString(dir, field.Tag, *std::get<std::string*>(field.RefIn(params)));
                break;
            case TReadRule::GpsVersion: {
                std::string bytes;
                ReadTiffInEntryString(dir, field.Tag, bytes);
                *std::get<std::string*>(field.RefIn(params)) = GpsVersionToText(bytes);
                break;
            }
            case TReadRule::AltitudeRef:
                *std::get<std::string*>(field.RefIn(params)) =
                    std::to_string(ReadTiffInteger(dir, field.Tag, 0));
                break;
            case TReadRule::OneByte:
                StoreInteger(field, params, OneByte(dir, field.Tag));
                break;
        }
    }
}

}  // namespace kn
