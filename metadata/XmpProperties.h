#pragma once

// Reading and changing single properties of an XMP packet in place. The packet is parsed with
// an XML parser; a change replaces only the bytes of the property it changes, so the rest of
// the packet, its padding included, stays byte for byte.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kn {

inline constexpr std::string_view kXmpRdfNamespace = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
inline constexpr std::string_view kXmpDcNamespace = "http://purl.org/dc/elements/1.1/";
inline constexpr std::string_view kXmpPhotoshopNamespace = "http://ns.adobe.com/photoshop/1.0/";
inline constexpr std::string_view kXmpIptcCoreNamespace =
    "http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/";
inline constexpr std::string_view kXmpBasicNamespace = "http://ns.adobe.com/xap/1.0/";
inline constexpr std::string_view kXmpTiffNamespace = "http://ns.adobe.com/tiff/1.0/";

struct TXmpPropertyName {
    std::string_view Namespace;
    std::string_view Name;
};

// A new value for a property: the items of a list (rdf:Bag, rdf:Seq), the default-language
// text of an rdf:Alt (the items joined by "; "), or the text of a simple property (joined the
// same way). No items removes the property.
struct TXmpPropertyEdit {
    TXmpPropertyName Property;
    std::vector<std::string> Values;
};

// Applies the edits to the properties the packet holds, wherever a description holds them (as
// an element or as an attribute); a property the packet does not hold is not added. False, and
// the packet unchanged, when it is not well-formed UTF-8 XML.
bool UpdateXmpProperties(std::string& packet, std::span<const TXmpPropertyEdit> edits);

// The values of a property as an edit would set them: the list items, the default-language (or
// first) alternative, or the simple text; nullopt when the packet does not hold it or cannot be
// read.
std::optional<std::vector<std::string>> ReadXmpProperty(const std::string& packet,
                                                        TXmpPropertyName property);

}  // namespace kn
