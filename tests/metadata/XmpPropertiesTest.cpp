/*
 * Tests editing and reading single XMP properties inside a packet's text, and the functions that
 * clear the XMP twins of EXIF or IPTC fields. An edit replaces only the matched property's value
 * with escaped text, whether that property is an attribute, a simple or empty element, or an item
 * of an alternative or list. Given no values, an edit removes the property, and it never adds one.
 * Packets that cannot be parsed are left unchanged and report failure. Properties are matched by
 * namespace URI and local name, not by prefix. Clearing one side keeps a twin that the other side
 * still holds.
 */
#include "metadata/XmpProperties.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "metadata/XmpTwins.h"

namespace kn {
namespace {

using Values = std::vector<std::string>;

// A packet as photo programs write it: the wrapper, a description with attribute and element
// properties, and padding before the trailer.
std::string Packet(const std::string& attributes, const std::string& elements) {
    // The attributes are appended inside the rdf:Description start tag, after the dc and photoshop
    // namespace declarations, and the elements go between its start and end tags. The 200 spaces
    // before the trailer are the padding the edit test checks.
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
           " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
           "  <rdf:Description rdf:about=\"\"\n"
           "    xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
           "    xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\"" +
           attributes + ">\n" + elements +
           "  </rdf:Description>\n"
           " </rdf:RDF>\n"
           "</x:xmpmeta>\n" +
           std::string(200, ' ') + "\n<?xpacket end=\"w\"?>";
}

// Each name pairs a namespace URI with a local name; the prefix a packet uses plays no part.
const TXmpPropertyName kTitle{kXmpDcNamespace, "title"};
const TXmpPropertyName kSubject{kXmpDcNamespace, "subject"};
const TXmpPropertyName kCity{kXmpPhotoshopNamespace, "City"};

TEST(XmpProperties, EditsChangeOnlyTheirProperty) {
    // An alternative with a German item before the x-default one; the edit must change only the
    // x-default item.
    const std::string alt =
        "<dc:title><rdf:Alt><rdf:li xml:lang=\"de\">Haus</rdf:li>"
        "<rdf:li xml:lang=\"x-default\">House</rdf:li></rdf:Alt></dc:title>\n";
    const std::string bag = "<dc:subject><rdf:Bag><rdf:li>a</rdf:li></rdf:Bag></dc:subject>\n";
    // Each case gives the packet before, one edit, and the whole packet expected after it.
    const struct {
        const char* what;
        std::string before;
        // The edit's values: several values in a simple element are joined by "; ", and no values
        // removes the property.
        TXmpPropertyEdit edit;
        // Removing an element leaves the newline that followed it, while removing an attribute
        // also takes the whitespace before it.
        std::string after;
    } cases[] = {
        {"default-language item of an alternative",
         Packet("", alt + bag),
         {kTitle, {"Дом & <сад>"}},
         Packet("",
                "<dc:title><rdf:Alt><rdf:li xml:lang=\"de\">Haus</rdf:li>"
                "<rdf:li xml:lang=\"x-default\">Дом &amp; &lt;сад&gt;</rdf:li></rdf:Alt>"
                "</dc:title>\n" +
                    bag)},
        {"list items",
         Packet("", alt + bag),
         {kSubject, {"x", "y"}},
         Packet("", alt + "<dc:subject><rdf:Bag><rdf:li>x</rdf:li><rdf:li>y</rdf:li></rdf:Bag>"
                          "</dc:subject>\n")},
        {"an attribute",
         Packet("\n    photoshop:City=\"Oslo\"", bag),
         {kCity, {"Αθήνα \"old\""}},
         Packet("\n    photoshop:City=\"Αθήνα &quot;old&quot;\"", bag)},
        {"a simple element",
         Packet("", "<photoshop:City>Oslo</photoshop:City>\n"),
         {kCity, {"Paris", "Lyon"}},
         Packet("", "<photoshop:City>Paris; Lyon</photoshop:City>\n")},
        {"an empty element",
         Packet("", "<photoshop:City/>\n"),
         {kCity, {"Paris"}},
         Packet("", "<photoshop:City>Paris</photoshop:City>\n")},
        {"an empty list",
         Packet("", "<dc:subject><rdf:Bag/></dc:subject>\n"),
         {kSubject, {"k"}},
         Packet("", "<dc:subject><rdf:Bag><rdf:li>k</rdf:li></rdf:Bag></dc:subject>\n")},
        {"removing an element", Packet("", alt + bag), {kTitle, {}}, Packet("", "\n" + bag)},
        {"removing an attribute",
         Packet("\n    photoshop:City=\"Oslo\"", bag),
         {kCity, {}},
         Packet("", bag)},
        {"a property the packet does not hold is not added",
         Packet("", bag),
         {kTitle, {"new"}},
         Packet("", bag)},
    };
    for (const auto& c : cases) {
        std::string packet = c.before;
        // The call reports true for every case here, including the one where the property is
        // absent and nothing changes.
        EXPECT_TRUE(UpdateXmpProperties(packet, std::vector{c.edit})) << c.what;
        EXPECT_EQ(packet, c.after) << c.what;
        // The padding stays as it was.
        EXPECT_NE(packet.find(std::string(200, ' ') + "\n<?xpacket end"), std::string::npos);
    }
}

TEST(XmpProperties, PacketsThatCannotBeReadAreLeftAsTheyAre) {
    // Empty text, text that is not XML, mismatched tags, an invalid UTF-8 byte in a value, and a
    // root that is never closed.
    for (const std::string& bad : {std::string(), std::string("not xml"), std::string("<a><b></a>"),
                                   Packet("", "<dc:title>\xFF</dc:title>"),
                                   std::string("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">")}) {
        std::string packet = bad;
        EXPECT_FALSE(UpdateXmpProperties(packet, std::vector{TXmpPropertyEdit{kTitle, {"t"}}}));
        // A failed update leaves the string byte for byte as it was, and reading it yields no
        // value.
        EXPECT_EQ(packet, bad);
        EXPECT_FALSE(ReadXmpProperty(bad, kTitle));
    }
    // Stray bytes behind the packet's root (zeros a writer left) do not stop the reading.
    std::string packet = Packet("", "<photoshop:City>Oslo</photoshop:City>") + std::string(3, '\0');
    // Both the edit and a following read succeed with the three trailing zeros still in place.
    EXPECT_TRUE(UpdateXmpProperties(packet, std::vector{TXmpPropertyEdit{kCity, {"Rome"}}}));
    EXPECT_EQ(ReadXmpProperty(packet, kCity), Values{"Rome"});
}

TEST(XmpProperties, ReadingEachForm) {
    // One property in each form: an attribute, an alternative with a single non-default language
    // item, and an ordered list whose second item holds an escaped ampersand.
    const std::string packet =
        Packet("\n    photoshop:City=\"Oslo\"",
               "<dc:title><rdf:Alt><rdf:li xml:lang=\"en\">First</rdf:li></rdf:Alt></dc:title>"
               "<dc:subject><rdf:Seq><rdf:li>a</rdf:li><rdf:li>b &amp; c</rdf:li></rdf:Seq>"
               "</dc:subject>");
    EXPECT_EQ(ReadXmpProperty(packet, kCity), Values{"Oslo"});
    // With no x-default item, the alternative's only item is returned.
    EXPECT_EQ(ReadXmpProperty(packet, kTitle), Values{"First"});
    // Reading decodes the entity, so "b &amp; c" comes back as "b & c".
    EXPECT_EQ(ReadXmpProperty(packet, kSubject), (Values{"a", "b & c"}));
    // A property the packet lacks gives an empty optional rather than an empty list.
    EXPECT_FALSE(ReadXmpProperty(packet, {kXmpDcNamespace, "rights"}));
}

// Another prefix for the same namespace is the same property.
TEST(XmpProperties, PropertiesAreKnownByTheirNamespace) {
    // The dc namespace is bound to prefix d and RDF to prefix r, while a separate dc:title element
    // binds dc to another URI.
    std::string packet =
        "<r:RDF xmlns:r=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<r:Description xmlns:d=\"http://purl.org/dc/elements/1.1/\">"
        "<d:title><r:Alt><r:li xml:lang=\"x-default\">old</r:li></r:Alt></d:title>"
        "<dc:title xmlns:dc=\"urn:other\">other</dc:title>"
        "</r:Description></r:RDF>";
    EXPECT_TRUE(UpdateXmpProperties(packet, std::vector{TXmpPropertyEdit{kTitle, {"new"}}}));
    // Only the d:title value changes; the dc:title in urn:other keeps "other".
    EXPECT_EQ(packet,
              "<r:RDF xmlns:r=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
              "<r:Description xmlns:d=\"http://purl.org/dc/elements/1.1/\">"
              "<d:title><r:Alt><r:li xml:lang=\"x-default\">new</r:li></r:Alt></d:title>"
              "<dc:title xmlns:dc=\"urn:other\">other</dc:title>"
              "</r:Description></r:RDF>");
}

// A property whose twin on the other side still holds a value stays: the IPTC caption and
// by-line keep dc:description and dc:creator through Clear Exif, the EXIF copyright keeps
// dc:rights through Clear IPTC; the properties only the cleared side had go.
TEST(XmpTwins, ClearingKeepsWhatTheOtherSideStillHolds) {
    const TXmpPropertyName description{kXmpDcNamespace, "description"};
    const TXmpPropertyName creator{kXmpDcNamespace, "creator"};
    const TXmpPropertyName rights{kXmpDcNamespace, "rights"};
    const TXmpPropertyName tiffDescription{kXmpTiffNamespace, "ImageDescription"};
    const std::string packet = Packet(
        "\n    xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\"",
        "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">bay</rdf:li></rdf:Alt>"
        "</dc:description>\n<dc:creator><rdf:Seq><rdf:li>me</rdf:li></rdf:Seq></dc:creator>\n"
        "<dc:rights><rdf:Alt><rdf:li xml:lang=\"x-default\">(c) me</rdf:li></rdf:Alt>"
        "</dc:rights>\n<tiff:ImageDescription>bay</tiff:ImageDescription>\n");

    // Clear Exif: the caption (2:120) and by-line (2:80) remain in IPTC, no copyright does.
    TImageParams exifCleared;
    exifCleared.XmpPacket = packet;
    exifCleared.IptcInfo.AddText(2, 120, "bay");
    exifCleared.IptcInfo.AddText(2, 80, "me");
    // Clear Exif removes dc:rights and tiff:ImageDescription, which no IPTC value holds here, and
    // keeps the two properties the IPTC record still has.
    ClearExifXmpTwins(exifCleared);
    EXPECT_EQ(ReadXmpProperty(exifCleared.XmpPacket, description), Values{"bay"});
    EXPECT_EQ(ReadXmpProperty(exifCleared.XmpPacket, creator), Values{"me"});
    EXPECT_FALSE(ReadXmpProperty(exifCleared.XmpPacket, rights));
    EXPECT_FALSE(ReadXmpProperty(exifCleared.XmpPacket, tiffDescription));

    // Clear IPTC: the EXIF copyright remains; the description and artist are empty in EXIF.
    TImageParams iptcCleared;
    iptcCleared.XmpPacket = packet;
    iptcCleared.HasExif = true;
    iptcCleared.Copyright = "(c) me";
    ClearIptcXmpTwins(iptcCleared);
    EXPECT_EQ(ReadXmpProperty(iptcCleared.XmpPacket, rights), Values{"(c) me"});
    EXPECT_FALSE(ReadXmpProperty(iptcCleared.XmpPacket, description));
    EXPECT_FALSE(ReadXmpProperty(iptcCleared.XmpPacket, creator));
    // tiff:ImageDescription is not an IPTC twin, so Clear IPTC leaves it.
    EXPECT_EQ(ReadXmpProperty(iptcCleared.XmpPacket, tiffDescription), Values{"bay"});
}

TEST(XmpTwins, ClearingRemovesTheTwinsOfOneSide) {
    TImageParams record;
    // The packet mixes attribute and element properties belonging to both sides, plus tiff:Make
    // and photoshop:City.
    record.XmpPacket = Packet(
        "\n    photoshop:Headline=\"head\"\n    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
        "    xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\"\n    xmp:CreatorTool=\"tool\"",
        "<dc:creator><rdf:Seq><rdf:li>me</rdf:li></rdf:Seq></dc:creator>\n"
        "<tiff:Artist>me</tiff:Artist>\n<tiff:Make>Canon</tiff:Make>\n"
        "<photoshop:City>Oslo</photoshop:City>\n");
    TImageParams exif;
    exif.XmpPacket = record.XmpPacket;
    // Clear Exif removes tiff:Artist, dc:creator and xmp:CreatorTool, none of which an IPTC value
    // keeps here, but leaves tiff:Make and photoshop:City.
    ClearExifXmpTwins(exif);
    EXPECT_FALSE(ReadXmpProperty(exif.XmpPacket, {kXmpTiffNamespace, "Artist"}));
    EXPECT_FALSE(ReadXmpProperty(exif.XmpPacket, {kXmpDcNamespace, "creator"}));
    EXPECT_FALSE(ReadXmpProperty(exif.XmpPacket, {kXmpBasicNamespace, "CreatorTool"}));
    EXPECT_EQ(ReadXmpProperty(exif.XmpPacket, {kXmpTiffNamespace, "Make"}), Values{"Canon"});
    EXPECT_EQ(ReadXmpProperty(exif.XmpPacket, kCity), Values{"Oslo"});

    // Clear IPTC on the untouched packet removes photoshop:Headline, photoshop:City and
    // dc:creator, while tiff:Artist stays.
    ClearIptcXmpTwins(record);
    EXPECT_FALSE(ReadXmpProperty(record.XmpPacket, {kXmpPhotoshopNamespace, "Headline"}));
    EXPECT_FALSE(ReadXmpProperty(record.XmpPacket, kCity));
    EXPECT_FALSE(ReadXmpProperty(record.XmpPacket, {kXmpDcNamespace, "creator"}));
    EXPECT_EQ(ReadXmpProperty(record.XmpPacket, {kXmpTiffNamespace, "Artist"}), Values{"me"});

    // No packet is made where there was none.
    TImageParams none;
    // The IPTC update takes record and dataset numbers with a value list; the EXIF update takes a
    // pointer to a TImageParams member and its new text.
    UpdateIptcXmpTwins(none, 2, 5, {"title"});
    UpdateExifXmpTwins(none, &TImageParams::ImageDescription, "text");
    EXPECT_TRUE(none.XmpPacket.empty());
}

}  // namespace
}  // namespace kn
