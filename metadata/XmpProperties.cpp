#include "metadata/XmpProperties.h"

#include <expat.h>

#include <algorithm>
#include <memory>

#include "platform/base/CodePage.h"

namespace kn {

namespace {

constexpr char kNameSeparator = '\x01';

struct QName {
    std::string Uri;
    std::string Local;
    std::string Prefix;
    // The name as the packet writes it.
    std::string Raw() const { return Prefix.empty() ? Local : Prefix + ":" + Local; }
    bool Is(std::string_view uri, std::string_view local) const {
        return Uri == uri && Local == local;
    }
};

// "uri \x01 local \x01 prefix" as the parser reports names.
QName SplitName(const XML_Char* name) {
    const std::string_view all(name);
    QName q;
    const size_t first = all.find(kNameSeparator);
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

struct Attribute {
    QName Name;
    std::string Value;
};

// One element of the packet with the byte ranges of its start and end tags (equal ends for an
// empty-element tag).
struct Node {
    int Parent = -1;
    QName Name;
    std::vector<Attribute> Attributes;
    std::vector<int> Children;
    std::string Text;
    size_t TagBegin = 0, TagEnd = 0;
    size_t CloseBegin = 0, CloseEnd = 0;
    bool Empty = false;  // an empty-element tag
};

struct Document {
    std::vector<Node> Nodes;
    std::vector<int> Open;
    bool Failed = false;
    bool RootClosed = false;
    XML_Parser Parser = nullptr;
};

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto& doc = *static_cast<Document*>(data);
    try {
        Node node;
        node.Parent = doc.Open.empty() ? -1 : doc.Open.back();
        node.Name = SplitName(name);
        for (const XML_Char** a = attributes; a[0] != nullptr; a += 2) {
            node.Attributes.push_back({SplitName(a[0]), a[1]});
        }
        node.TagBegin = static_cast<size_t>(XML_GetCurrentByteIndex(doc.Parser));
        node.TagEnd = node.TagBegin + static_cast<size_t>(XML_GetCurrentByteCount(doc.Parser));
        const int index = static_cast<int>(doc.Nodes.size());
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
    auto& doc = *static_cast<Document*>(data);
    Node& node = doc.Nodes[static_cast<size_t>(doc.Open.back())];
    doc.Open.pop_back();
    const int count = XML_GetCurrentByteCount(doc.Parser);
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
    auto& doc = *static_cast<Document*>(data);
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

std::optional<Document> Parse(const std::string& packet) {
    if (packet.empty() || !IsValidUtf8(packet) || packet.size() > INT32_MAX) {
        return std::nullopt;
    }
    const std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(
        XML_ParserCreateNS("UTF-8", kNameSeparator));
    if (!parser) {
        return std::nullopt;
    }
    Document doc;
    doc.Parser = parser.get();
    XML_SetReturnNSTriplet(parser.get(), XML_TRUE);
    XML_SetUserData(parser.get(), &doc);
    XML_SetElementHandler(parser.get(), OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser.get(), OnText);
    const XML_Status status =
        XML_Parse(parser.get(), packet.data(), static_cast<int>(packet.size()), XML_TRUE);
    if (doc.Failed || !doc.RootClosed) {
        return std::nullopt;
    }
    if (status != XML_STATUS_OK && XML_GetErrorCode(parser.get()) != XML_ERROR_ABORTED) {
        return std::nullopt;
    }
    return doc;
}

bool IsRdf(const Node& node, std::string_view local) {
    return node.Name.Is(kXmpRdfNamespace, local);
}

std::string Escape(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                // XML has no place for the other control characters.
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
                    out += ' ';
                } else {
                    out += c;
                }
        }
    }
    return out;
}

std::string Joined(const std::vector<std::string>& values) {
    std::string out;
    for (const std::string& value : values) {
        if (!out.empty()) {
            out += "; ";
        }
        out += value;
    }
    return out;
}

// The rdf:Alt, rdf:Bag or rdf:Seq inside a property element, or -1.
int ContainerOf(const Document& doc, const Node& property) {
    for (const int child : property.Children) {
        const Node& c = doc.Nodes[static_cast<size_t>(child)];
        if (IsRdf(c, "Alt") || IsRdf(c, "Bag") || IsRdf(c, "Seq")) {
            return child;
        }
    }
    return -1;
}

std::string LangOf(const Node& node) {
    for (const Attribute& a : node.Attributes) {
        if (a.Name.Local == "lang" && a.Name.Uri == "http://www.w3.org/XML/1998/namespace") {
            return a.Value;
        }
    }
    return {};
}

// The default-language item of an rdf:Alt, else its first item, or -1.
int DefaultItemOf(const Document& doc, const Node& alt) {
    int first = -1;
    for (const int child : alt.Children) {
        const Node& c = doc.Nodes[static_cast<size_t>(child)];
        if (!IsRdf(c, "li")) {
            continue;
        }
        if (LangOf(c) == "x-default") {
            return child;
        }
        if (first < 0) {
            first = child;
        }
    }
    return first;
}

struct Splice {
    size_t Begin, End;
    std::string Text;
};

std::string Element(const std::string& raw, const std::string& content,
                    std::string_view attributes = {}) {
    return "<" + raw + std::string(attributes) + ">" + content + "</" + raw + ">";
}

// The bytes of an attribute in a start tag (from the blank before its name to its closing
// quote) and of its value, found by reading the tag's tokens.
struct AttributeSpan {
    size_t Begin, End, ValueBegin, ValueEnd;
};

std::optional<AttributeSpan> FindAttribute(std::string_view packet, const Node& node,
                                           const std::string& raw) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t p = node.TagBegin + 1;
    while (p < node.TagEnd && !blank(packet[p]) && packet[p] != '>' && packet[p] != '/') {
        ++p;  // the element's name
    }
    while (p < node.TagEnd) {
        const size_t begin = p;
        while (p < node.TagEnd && blank(packet[p])) {
            ++p;
        }
        const size_t nameBegin = p;
        while (p < node.TagEnd && !blank(packet[p]) && packet[p] != '=' && packet[p] != '>' &&
               packet[p] != '/') {
            ++p;
        }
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
        const char quote = packet[p];
        const size_t valueBegin = p + 1;
        const size_t valueEnd = packet.find(quote, valueBegin);
        if (valueEnd == std::string_view::npos || valueEnd >= node.TagEnd) {
            return std::nullopt;
        }
        p = valueEnd + 1;
        if (name == raw) {
            return AttributeSpan{begin, p, valueBegin, valueEnd};
        }
    }
    return std::nullopt;
}

void EditElementProperty(const Document& doc, const Node& property,
                         const std::vector<std::string>& values, std::vector<Splice>& out) {
    if (values.empty()) {
        out.push_back({property.TagBegin, property.CloseEnd, {}});
        return;
    }
    const int containerIndex = ContainerOf(doc, property);
    if (containerIndex < 0) {
        const std::string text = Escape(Joined(values));
        if (property.Empty) {
            out.push_back(
                {property.TagBegin, property.CloseEnd, Element(property.Name.Raw(), text)});
        } else {
            out.push_back({property.TagEnd, property.CloseBegin, text});
        }
        return;
    }
    const Node& container = doc.Nodes[static_cast<size_t>(containerIndex)];
    const std::string rdf = container.Name.Prefix.empty() ? "" : container.Name.Prefix + ":";
    if (IsRdf(container, "Alt")) {
        const std::string text = Escape(Joined(values));
        const int item = DefaultItemOf(doc, container);
        if (item >= 0 && !doc.Nodes[static_cast<size_t>(item)].Empty) {
            const Node& li = doc.Nodes[static_cast<size_t>(item)];
            out.push_back({li.TagEnd, li.CloseBegin, text});
            return;
        }
        const std::string li = Element(rdf + "li", text, " xml:lang=\"x-default\"");
        if (item >= 0) {
            const Node& old = doc.Nodes[static_cast<size_t>(item)];
            out.push_back({old.TagBegin, old.CloseEnd, li});
        } else if (container.Empty) {
            out.push_back({container.TagBegin, container.CloseEnd, Element(rdf + "Alt", li)});
        } else {
            out.push_back({container.TagEnd, container.TagEnd, li});
        }
        return;
    }
    std::string items;
    for (const std::string& value : values) {
        items += Element(rdf + "li", Escape(value));
    }
    if (container.Empty) {
        out.push_back(
            {container.TagBegin, container.CloseEnd, Element(container.Name.Raw(), items)});
    } else {
        out.push_back({container.TagEnd, container.CloseBegin, items});
    }
}

}  // namespace

bool UpdateXmpProperties(std::string& packet, std::span<const TXmpPropertyEdit> edits) {
    const std::optional<Document> doc = Parse(packet);
    if (!doc) {
        return false;
    }
    std::vector<Splice> splices;
    for (const Node& node : doc->Nodes) {
        if (!IsRdf(node, "Description")) {
            continue;
        }
        for (const TXmpPropertyEdit& edit : edits) {
            for (const Attribute& a : node.Attributes) {
                if (!a.Name.Is(edit.Property.Namespace, edit.Property.Name)) {
                    continue;
                }
                const auto span = FindAttribute(packet, node, a.Name.Raw());
                if (!span) {
                    continue;
                }
                if (edit.Values.empty()) {
                    splices.push_back({span->Begin, span->End, {}});
                } else {
                    splices.push_back(
                        {span->ValueBegin, span->ValueEnd, Escape(Joined(edit.Values))});
                }
            }
            for (const int child : node.Children) {
                const Node& property = doc->Nodes[static_cast<size_t>(child)];
                if (property.Name.Is(edit.Property.Namespace, edit.Property.Name)) {
                    EditElementProperty(*doc, property, edit.Values, splices);
                }
            }
        }
    }
    // A change inside a property that another change replaces or removes as a whole is left to
    // that one (a property nested in another's value); the rest never overlap.
    std::vector<Splice> outer;
    for (const Splice& s : splices) {
        const bool inside = std::any_of(splices.begin(), splices.end(), [&](const Splice& t) {
            return &t != &s && t.Begin <= s.Begin && s.End <= t.End &&
                   (t.End - t.Begin > s.End - s.Begin || &t < &s);
        });
        if (!inside) {
            outer.push_back(s);
        }
    }
    std::sort(outer.begin(), outer.end(),
              [](const Splice& a, const Splice& b) { return a.Begin > b.Begin; });
    std::string edited = packet;
    size_t limit = edited.size();
    for (const Splice& s : outer) {
        if (s.End > limit) {
            continue;
        }
        edited.replace(s.Begin, s.End - s.Begin, s.Text);
        limit = s.Begin;
    }
    packet = std::move(edited);
    return true;
}

std::optional<std::vector<std::string>> ReadXmpProperty(const std::string& packet,
                                                        TXmpPropertyName property) {
    const std::optional<Document> doc = Parse(packet);
    if (!doc) {
        return std::nullopt;
    }
    for (const Node& node : doc->Nodes) {
        if (!IsRdf(node, "Description")) {
            continue;
        }
        for (const Attribute& a : node.Attributes) {
            if (a.Name.Is(property.Namespace, property.Name)) {
                return std::vector<std::string>{a.Value};
            }
        }
        for (const int child : node.Children) {
            const Node& p = doc->Nodes[static_cast<size_t>(child)];
            if (!p.Name.Is(property.Namespace, property.Name)) {
                continue;
            }
            const int container = ContainerOf(*doc, p);
            if (container < 0) {
                return std::vector<std::string>{p.Text};
            }
            const Node& c = doc->Nodes[static_cast<size_t>(container)];
            if (IsRdf(c, "Alt")) {
                const int item = DefaultItemOf(*doc, c);
                return std::vector<std::string>{
                    item < 0 ? std::string() : doc->Nodes[static_cast<size_t>(item)].Text};
            }
            std::vector<std::string> items;
            for (const int li : c.Children) {
                items.push_back(doc->Nodes[static_cast<size_t>(li)].Text);
            }
            return items;
        }
    }
    return std::nullopt;
}

}  // namespace kn
