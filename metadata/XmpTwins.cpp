/*
 * Maps IPTC datasets and EXIF text fields of a TImageParams record to the XMP properties that
 * mirror them, and turns a change on either side into TXmpPropertyEdit lists applied to
 * record.XmpPacket through UpdateXmpProperties. An update collects every twin of the changed
 * dataset or field, so one change can touch several properties, such as dc:description and
 * tiff:ImageDescription. A clear removes a twin only after HeldByIptc and HeldByExif find that the
 * record no longer holds a value for it, so callers clear the IPTC list or EXIF fields first and
 * then call the matching Clear function.
 */
#include "metadata/XmpTwins.h"

#include <algorithm>

namespace kn {

namespace {

using P = TImageParams;

constexpr TXmpPropertyName Dc(std::string_view name) {
    return {kXmpDcNamespace, name};
}
constexpr TXmpPropertyName Photoshop(std::string_view name) {
    return {kXmpPhotoshopNamespace, name};
}
constexpr TXmpPropertyName Tiff(std::string_view name) {
    return {kXmpTiffNamespace, name};
}

// Without a packet or without edits nothing happens, and the packet is not even parsed.
void Apply(TImageParams& record, const std::vector<TXmpPropertyEdit>& edits) {
    if (record.XmpPacket.empty() || edits.empty()) {
        return;
    }
    // A packet that cannot be read is left as it is.
    UpdateXmpProperties(record.XmpPacket, edits);
}

}  // namespace

// A dataset or field can appear in several rows and a property in both tables, so the lookups
// below scan the whole table instead of stopping at a match.
const std::array<TIptcXmpTwin, 14> kIptcXmpTwins = {{
    {2, 5, Dc("title")},
    {2, 120, Dc("description")},
    {2, 80, Dc("creator")},
    {2, 116, Dc("rights")},
    {2, 25, Dc("subject")},
    {2, 105, Photoshop("Headline")},
    {2, 90, Photoshop("City")},
    {2, 95, Photoshop("State")},
    {2, 101, Photoshop("Country")},
    {2, 110, Photoshop("Credit")},
    {2, 115, Photoshop("Source")},
    {2, 40, Photoshop("Instructions")},
    {2, 92, {kXmpIptcCoreNamespace, "Location"}},
    {2, 65, {kXmpBasicNamespace, "CreatorTool"}},
}};

const std::array<TExifXmpTwin, 7> kExifXmpTwins = {{
    {&P::ImageDescription, Dc("description")},
    {&P::ImageDescription, Tiff("ImageDescription")},
    {&P::Artist, Dc("creator")},
    {&P::Artist, Tiff("Artist")},
    {&P::Copyright, Dc("rights")},
    {&P::Copyright, Tiff("Copyright")},
    {&P::Software, {kXmpBasicNamespace, "CreatorTool"}},
}};

// values go unchanged to every matching twin; for a simple or rdf:Alt property UpdateXmpProperties
// joins them with "; ".
void UpdateIptcXmpTwins(TImageParams& record, int32_t iptcRecord, int32_t dataset,
                        const std::vector<std::string>& values) {
    std::vector<TXmpPropertyEdit> edits;
    for (const TIptcXmpTwin& twin : kIptcXmpTwins) {
        if (twin.Record == iptcRecord && twin.Dataset == dataset) {
            edits.push_back({twin.Property, values});
        }
    }
    Apply(record, edits);
}

// field is compared as a member pointer, so only the fields listed in kExifXmpTwins have twins; an
// empty text becomes no values, which removes the properties.
void UpdateExifXmpTwins(TImageParams& record, std::string TImageParams::*field,
                        const std::string& text) {
    std::vector<TXmpPropertyEdit> edits;
    for (const TExifXmpTwin& twin : kExifXmpTwins) {
        if (twin.Field == field) {
            edits.push_back(
                {twin.Property, text.empty() ? std::vector<std::string>{} : std::vector{text}});
        }
    }
    Apply(record, edits);
}

namespace {

bool SameProperty(const TXmpPropertyName& a, const TXmpPropertyName& b) {
    return a.Namespace == b.Namespace && a.Name == b.Name;
}

// Whether an IPTC dataset or an EXIF text field the record still holds is a twin of `property`:
// the property then keeps its value.
bool HeldByIptc(const TImageParams& record, const TXmpPropertyName& property) {
    return std::any_of(kIptcXmpTwins.begin(), kIptcXmpTwins.end(), [&](const TIptcXmpTwin& t) {
        // A non-negative index from FindItem is taken as the dataset still being present.
        return SameProperty(t.Property, property) &&
               record.IptcInfo.FindItem(t.Record, t.Dataset) >= 0;
    });
}

bool HeldByExif(const TImageParams& record, const TXmpPropertyName& property) {
    // EXIF fields count only when the record has EXIF at all, and then only when the field's text
    // is not empty.
    return record.HasExif &&
           std::any_of(kExifXmpTwins.begin(), kExifXmpTwins.end(), [&](const TExifXmpTwin& t) {
               return SameProperty(t.Property, property) && !(record.*t.Field).empty();
           });
}

}  // namespace

// For example, after the IPTC list is cleared, dc:description stays while ImageDescription still
// holds text, but photoshop:City goes, since only dataset 2:90 maps to it.
void ClearIptcXmpTwins(TImageParams& record) {
    std::vector<TXmpPropertyEdit> edits;
    for (const TIptcXmpTwin& twin : kIptcXmpTwins) {
        if (!HeldByExif(record, twin.Property) && !HeldByIptc(record, twin.Property)) {
            edits.push_back({twin.Property, {}});
        }
    }
    Apply(record, edits);
}

// The same rule seen from the EXIF side: a twin shared with a dataset still in IptcInfo keeps its
// value.
void ClearExifXmpTwins(TImageParams& record) {
    std::vector<TXmpPropertyEdit> edits;
    for (const TExifXmpTwin& twin : kExifXmpTwins) {
        if (!HeldByIptc(record, twin.Property) && !HeldByExif(record, twin.Property)) {
            edits.push_back({twin.Property, {}});
        }
    }
    Apply(record, edits);
}

}  // namespace kn
