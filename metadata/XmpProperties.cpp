/*
 * Reads and rewrites XMP properties by parsing the packet once with ParseXmpDocument and then
 * working on the byte ranges the parse recorded for each element. A property is looked for under
 * every rdf:Description, either as an attribute of the description or as a child element, which
 * holds plain text or an rdf:Alt, rdf:Bag or rdf:Seq container. UpdateXmpProperties collects each
 * change as a Splice over the original packet, drops splices nested in larger ones, and applies
 * the rest from the end of the packet backwards so that earlier offsets stay valid.
 * ReadXmpProperty walks the same shapes and returns the text as an edit would have set it.
 */
#include "metadata/XmpProperties.h"

#include <algorithm>

#include "metadata/XmpDocument.h"

namespace kn {

namespace {

// Matches by namespace URI, not by prefix, so a packet that binds the RDF namespace to any prefix
// is recognised.
bool IsRdf(const TXmpNode& node, std::string_view local) {
    return node.Name.Is(kXmpRdfNamespace, local);
}

// Builds text fit both for element content and for a double-quoted attribute value; for example
// Tom & "Jerry" becomes Tom &amp; &quot;Jerry&quot;.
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

// Joins list values into one string for targets that hold a single text: {"a","b"} gives "a; b"
// and {"a","","b"} gives "a; ; b", but an empty first value adds no separator, so {"","b"} gives
// "b".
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
int ContainerOf(const TXmpDocument& doc, const TXmpNode& property) {
    // Only direct children are examined, and the first container in document order wins.
    for (const int child : property.Children) {
        const TXmpNode& c = doc.Nodes[static_cast<size_t>(child)];
        if (IsRdf(c, "Alt") || IsRdf(c, "Bag") || IsRdf(c, "Seq")) {
            return child;
        }
    }
    return -1;
}

// The xml:lang attribute is found by the namespace URI that XML binds to the xml prefix; an
// element without one gives the empty string.
std::string LangOf(const TXmpNode& node) {
    for (const TXmpAttribute& a : node.Attributes) {
        if (a.Name.Local == "lang" && a.Name.Uri == "http://www.w3.org/XML/1998/namespace") {
            return a.Value;
        }
    }
    return {};
}

// The default-language item of an rdf:Alt, else its first item, or -1.
int DefaultItemOf(const TXmpDocument& doc, const TXmpNode& alt) {
    int first = -1;
    for (const int child : alt.Children) {
        const TXmpNode& c = doc.Nodes[static_cast<size_t>(child)];
        // Only rdf:li items count; the x-default item is returned as soon as it is seen, even when
        // it is not the first item.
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

// Replaces the packet bytes [Begin, End) by Text; Begin == End inserts, and an empty Text deletes.
struct Splice {
    size_t Begin, End;
    std::string Text;
};

// attributes must start with a blank, as in " xml:lang=\"x-default\"", because it is pasted right
// after the name; content is inserted as given, so callers escape it first.
std::string Element(const std::string& raw, const std::string& content,
                    std::string_view attributes = {}) {
    return "<" + raw + std::string(attributes) + ">" + content + "</" + raw + ">";
}

// The splices that give an element property its new values (none: the property goes).
void EditElementProperty(const TXmpDocument& doc, const TXmpNode& property,
                         const std::vector<std::string>& values, std::vector<Splice>& out) {
    // No values removes the whole element from start tag to end tag; for an empty-element tag
    // CloseEnd equals TagEnd, so the range is that single tag.
    if (values.empty()) {
        out.push_back({property.TagBegin, property.CloseEnd, {}});
        return;
    }
    const int containerIndex = ContainerOf(doc, property);
    // A simple property gets the joined, escaped text. An empty-element tag has no content to
    // replace, so it is rewritten as a start and end tag pair; otherwise only the bytes between
    // the tags change.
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
    const TXmpNode& container = doc.Nodes[static_cast<size_t>(containerIndex)];
    // New items reuse the prefix the packet gives the container, so a new rdf:li resolves to the
    // same namespace; with no prefix the items are written unprefixed, as the container is.
    const std::string rdf = container.Name.Prefix.empty() ? "" : container.Name.Prefix + ":";
    // An rdf:Alt keeps its other languages: with items x-default "Old" and de "Alt", values
    // {"New"} replace only "Old".
    if (IsRdf(container, "Alt")) {
        const std::string text = Escape(Joined(values));
        const int item = DefaultItemOf(doc, container);
        if (item >= 0 && !doc.Nodes[static_cast<size_t>(item)].Empty) {
            const TXmpNode& li = doc.Nodes[static_cast<size_t>(item)];
            out.push_back({li.TagEnd, li.CloseBegin, text});
            return;
        }
        // Otherwise a new x-default item is written: it replaces an empty-element item, turns an
        // empty rdf:Alt into a full one holding it, or is inserted right after the start tag of an
        // rdf:Alt with no li.
        const std::string li = Element(rdf + "li", text, " xml:lang=\"x-default\"");
        if (item >= 0) {
            const TXmpNode& old = doc.Nodes[static_cast<size_t>(item)];
            out.push_back({old.TagBegin, old.CloseEnd, li});
        } else if (container.Empty) {
            out.push_back({container.TagBegin, container.CloseEnd, Element(rdf + "Alt", li)});
        } else {
            out.push_back({container.TagEnd, container.TagEnd, li});
        }
        return;
    }
    // A Bag or Seq is rewritten whole: its content becomes one li per value, in order, replacing
    // the old items, their attributes and the whitespace between them.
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

// Returns false and leaves the packet untouched when it does not parse; otherwise true, even when
// no edit matched anything.
bool UpdateXmpProperties(std::string& packet, std::span<const TXmpPropertyEdit> edits) {
    const std::optional<TXmpDocument> doc = ParseXmpDocument(packet);
    if (!doc) {
        return false;
    }
    std::vector<Splice> splices;
    // Every description is visited, so a property that several descriptions hold is changed in
    // each of them.
    for (const TXmpNode& node : doc->Nodes) {
        if (!IsRdf(node, "Description")) {
            continue;
        }
        for (const TXmpPropertyEdit& edit : edits) {
            // For the attribute form, the attribute is matched by namespace and local name, then
            // its raw name is looked up again in the start tag's bytes to get its span.
            for (const TXmpAttribute& a : node.Attributes) {
                if (!a.Name.Is(edit.Property.Namespace, edit.Property.Name)) {
                    continue;
                }
                const auto span = FindXmpAttribute(packet, node, a.Name.Raw());
                if (!span) {
                    continue;
                }
                // No values drops the attribute with the blank before it; otherwise only the bytes
                // between the quotes change, to the joined, escaped values.
                if (edit.Values.empty()) {
                    splices.push_back({span->Begin, span->End, {}});
                } else {
                    splices.push_back(
                        {span->ValueBegin, span->ValueEnd, Escape(Joined(edit.Values))});
                }
            }
            // For the element form, each matching child of the description gets its splices from
            // EditElementProperty.
            for (const int child : node.Children) {
                const TXmpNode& property = doc->Nodes[static_cast<size_t>(child)];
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
        // s is dropped when another splice's range covers it and is larger, or covers the same
        // range and comes earlier, so of two identical ranges exactly one survives.
        const bool inside = std::any_of(splices.begin(), splices.end(), [&](const Splice& t) {
            return &t != &s && t.Begin <= s.Begin && s.End <= t.End &&
                   (t.End - t.Begin > s.End - s.Begin || &t < &s);
        });
        if (!inside) {
            outer.push_back(s);
        }
    }
    // Descending Begin order means each replace leaves the offsets of the remaining, earlier
    // splices unchanged.
    std::sort(outer.begin(), outer.end(),
              [](const Splice& a, const Splice& b) { return a.Begin > b.Begin; });
    std::string edited = packet;
    size_t limit = edited.size();
    // limit is the start of the last applied splice; a splice ending past it would overlap
    // rewritten bytes and is skipped. After [100,120) is applied, [90,105) is skipped while
    // [80,100) is applied.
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

// Returns the first occurrence in document order: a description's attributes before its child
// elements, and an earlier description before a later one.
std::optional<std::vector<std::string>> ReadXmpProperty(const std::string& packet,
                                                        TXmpPropertyName property) {
    const std::optional<TXmpDocument> doc = ParseXmpDocument(packet);
    if (!doc) {
        return std::nullopt;
    }
    for (const TXmpNode& node : doc->Nodes) {
        if (!IsRdf(node, "Description")) {
            continue;
        }
        for (const TXmpAttribute& a : node.Attributes) {
            if (a.Name.Is(property.Namespace, property.Name)) {
                return std::vector<std::string>{a.Value};
            }
        }
        for (const int child : node.Children) {
            const TXmpNode& p = doc->Nodes[static_cast<size_t>(child)];
            if (!p.Name.Is(property.Namespace, property.Name)) {
                continue;
            }
            const int container = ContainerOf(*doc, p);
            if (container < 0) {
                // A simple property gives its element's own character data as the single value.
                return std::vector<std::string>{p.Text};
            }
            const TXmpNode& c = doc->Nodes[static_cast<size_t>(container)];
            // An rdf:Alt gives one value, the default item's text, or the empty string when it has
            // no li.
            if (IsRdf(c, "Alt")) {
                const int item = DefaultItemOf(*doc, c);
                return std::vector<std::string>{
                    item < 0 ? std::string() : doc->Nodes[static_cast<size_t>(item)].Text};
            }
            // A Bag or Seq gives the text of each child of the container in order; an empty
            // container gives an empty vector, not nullopt.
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
