#pragma once

// An XMP packet read with an XML parser into its elements, each with the byte ranges of its tags
// in the packet, so that a change can replace exactly the bytes of what it changes.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kn {

// A name with its namespace and the prefix the packet writes it with.
struct TXmpName {
    std::string Uri;
    std::string Local;
    std::string Prefix;
    // The name as the packet writes it.
    std::string Raw() const { return Prefix.empty() ? Local : Prefix + ":" + Local; }
    bool Is(std::string_view uri, std::string_view local) const {
        return Uri == uri && Local == local;
    }
};

struct TXmpAttribute {
    TXmpName Name;
    std::string Value;
};

// One element: its start tag [TagBegin, TagEnd), its end tag [CloseBegin, CloseEnd) (both ends
// equal to TagEnd for an empty-element tag), its own character data and its child elements.
struct TXmpNode {
    int Parent = -1;
    TXmpName Name;
    std::vector<TXmpAttribute> Attributes;
    std::vector<int> Children;
    std::string Text;
    size_t TagBegin = 0, TagEnd = 0;
    size_t CloseBegin = 0, CloseEnd = 0;
    bool Empty = false;
};

struct TXmpDocument {
    std::vector<TXmpNode> Nodes;  // in document order; the root first
};

// The elements of the packet's root element; what follows the root (padding, the packet
// trailer, stray bytes) is not read. Nothing when the packet is not well-formed UTF-8 XML.
std::optional<TXmpDocument> ParseXmpDocument(const std::string& packet);

// Where an attribute of an element stands in the packet: from the blank before its name to its
// closing quote, and its value between the quotes; found by reading the start tag's tokens.
struct TXmpAttributeSpan {
    size_t Begin, End, ValueBegin, ValueEnd;
};
std::optional<TXmpAttributeSpan> FindXmpAttribute(std::string_view packet, const TXmpNode& node,
                                                  const std::string& rawName);

}  // namespace kn
