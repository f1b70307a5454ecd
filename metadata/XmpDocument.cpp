/*
 * Parses an XMP packet with expat in namespace mode into a flat vector of nodes, and finds
 * attributes in the raw packet text. Three callbacks share one ParseState. OnStart adds a node
 * whose parent is the top of the Open stack and records the byte span of its start tag; OnText
 * appends character data to the open node; OnEnd records the closing tag's span and stops the
 * parser once the root closes. FindXmpAttribute rescans a node's recorded start tag for an
 * attribute written under a given name.
 */
#include "metadata/XmpDocument.h"

#include <expat.h>

#include <cstdint>
#include <memory>

#include "platform/base/UnicodeText.h"

namespace kn {

namespace {

// Passed to XML_ParserCreateNS; with triplets on, expat joins the namespace URI, local name and
// prefix with it.
constexpr char kNameSeparator = '\x01';

// "uri \x01 local \x01 prefix" as the parser reports names.
TXmpName SplitName(const XML_Char* name) {
    const std::string_view all(name);
    TXmpName q;
    const size_t first = all.find(kNameSeparator);
    // A name without a namespace arrives with no separator and becomes only a local name.
    if (first == std::string_view::npos) {
        q.Local = all;
        return q;
    }
    q.Uri = all.substr(0, first);
    const size_t second = all.find(kNameSeparator, first + 1);
    if (second == std::string_view::npos) {
        q.Local = all.substr(first + 1);
    } else {
        q.Local = all.substr(first + 1, second - first - 1);
        q.Prefix = all.substr(second + 1);
    }
    return q;
}

struct ParseState {
    std::vector<TXmpNode> Nodes;
    std::vector<int> Open;
    bool Failed = false;
    bool RootClosed = false;
    XML_Parser Parser = nullptr;
};

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto& doc = *static_cast<ParseState*>(data);
    // Exceptions must not unwind through expat's C frames, so a failure marks the state and stops
    // the parser instead.
    try {
        TXmpNode node;
        node.Parent = doc.Open.empty() ? -1 : doc.Open.back();
        node.Name = SplitName(name);
        for (const XML_Char** a = attributes; a[0] != nullptr; a += 2) {
            node.Attributes.push_back({SplitName(a[0]), a[1]});
        }
        // The whole packet goes to one XML_Parse call, so these byte indexes are offsets into the
        // packet.
        node.TagBegin = static_cast<size_t>(XML_GetCurrentByteIndex(doc.Parser));
        node.TagEnd = node.TagBegin + static_cast<size_t>(XML_GetCurrentByteCount(doc.Parser));
        const int index = static_cast<int>(doc.Nodes.size());
        // index is where the node will land once pushed, so the parent can list it before the
        // push.
        if (node.Parent >= 0) {
            doc.Nodes[static_cast<size_t>(node.Parent)].Children.push_back(index);
        }
        doc.Nodes.push_back(std::move(node));
        doc.Open.push_back(index);
    } catch (...) {
        doc.Failed = true;
        XML_StopParser(doc.Parser, XML_FALSE);
    }
}

void XMLCALL OnEnd(void* data, const XML_Char*) {
    auto& doc = *static_cast<ParseState*>(data);
    TXmpNode& node = doc.Nodes[static_cast<size_t>(doc.Open.back())];
    doc.Open.pop_back();
    const int count = XML_GetCurrentByteCount(doc.Parser);
    // expat reports a zero byte count for the end of an empty-element tag such as <a/>, so the
    // close span collapses onto the end of its start tag.
    if (count == 0) {
        node.Empty = true;
        node.CloseBegin = node.CloseEnd = node.TagEnd;
    } else {
        node.CloseBegin = static_cast<size_t>(XML_GetCurrentByteIndex(doc.Parser));
        node.CloseEnd = node.CloseBegin + static_cast<size_t>(count);
    }
    if (doc.Open.empty()) {
        // Whatever follows the root element (padding, the packet trailer, stray bytes) is not
        // read.
        doc.RootClosed = true;
        XML_StopParser(doc.Parser, XML_FALSE);
    }
}

void XMLCALL OnText(void* data, const XML_Char* text, int length) {
    auto& doc = *static_cast<ParseState*>(data);
    if (doc.Open.empty()) {
        return;
    }
    try {
        doc.Nodes[static_cast<size_t>(doc.Open.back())].Text.append(text,
                                                                    static_cast<size_t>(length));
    } catch (...) {
        doc.Failed = true;
        XML_StopParser(doc.Parser, XML_FALSE);
    }
}

struct ParserDeleter {
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

}  // namespace

std::optional<TXmpDocument> ParseXmpDocument(const std::string& packet) {
    // XML_Parse takes the length as an int.
    if (packet.empty() || !IsValidUtf8(packet) || packet.size() > INT32_MAX) {
        return std::nullopt;
    }
    const std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(
        XML_ParserCreateNS("UTF-8", kNameSeparator));
    if (!parser) {
        return std::nullopt;
    }
    ParseState doc;
    doc.Parser = parser.get();
    XML_SetReturnNSTriplet(parser.get(), XML_TRUE);
    XML_SetUserData(parser.get(), &doc);
    XML_SetElementHandler(parser.get(), OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser.get(), OnText);
    const XML_Status status =
        XML_Parse(parser.get(), packet.data(), static_cast<int>(packet.size()), XML_TRUE);
    // Stopping at the root makes XML_Parse fail with XML_ERROR_ABORTED, which is accepted; a
    // callback failure, a root never closed or any other error gives nullopt.
    if (doc.Failed || !doc.RootClosed) {
        return std::nullopt;
    }
    if (status != XML_STATUS_OK && XML_GetErrorCode(parser.get()) != XML_ERROR_ABORTED) {
        return std::nullopt;
    }
    return TXmpDocument{std::move(doc.Nodes)};
}

std::optional<TXmpAttributeSpan> FindXmpAttribute(std::string_view packet, const TXmpNode& node,
                                                  const std::string& raw) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t p = node.TagBegin + 1;
    while (p < node.TagEnd && !blank(packet[p]) && packet[p] != '>' && packet[p] != '/') {
        ++p;  // the element's name
    }
    while (p < node.TagEnd) {
        // begin is taken before the blanks, so the returned span also covers the blanks before the
        // attribute.
        const size_t begin = p;
        while (p < node.TagEnd && blank(packet[p])) {
            ++p;
        }
        const size_t nameBegin = p;
        while (p < node.TagEnd && !blank(packet[p]) && packet[p] != '=' && packet[p] != '>' &&
               packet[p] != '/') {
            ++p;
        }
        // An empty name means '>' or '/' was reached, so no attribute is left.
        if (p == nameBegin) {
            return std::nullopt;
        }
        const std::string_view name = packet.substr(nameBegin, p - nameBegin);
        while (p < node.TagEnd && (blank(packet[p]) || packet[p] == '=')) {
            ++p;
        }
        if (p >= node.TagEnd) {
            return std::nullopt;
        }
        // The value ends at the next occurrence of whichever character opens it.
        const char quote = packet[p];
        const size_t valueBegin = p + 1;
        const size_t valueEnd = packet.find(quote, valueBegin);
        if (valueEnd == std::string_view::npos || valueEnd >= node.TagEnd) {
            return std::nullopt;
        }
        p = valueEnd + 1;
        // raw is matched against the name as written: in <rdf:Description xmp:Rating="5">, raw
        // "xmp:Rating" gives a span from the blank before it to just past the closing quote.
        if (name == raw) {
            return TXmpAttributeSpan{begin, p, valueBegin, valueEnd};
        }
    }
    return std::nullopt;
}

}  // namespace kn
