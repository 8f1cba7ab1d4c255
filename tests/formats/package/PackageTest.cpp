/*
 * Checks the two steps by which a zipped XML workbook is read: taking members out of the archive
 * and turning their bytes into element and text events. Archives are built in memory by makeZip;
 * ZipPackage then inflates members on request and counts the inflated bytes against its limits.
 * XmlStreamParser takes pieces through feed and must be told of the end by finish, while parse
 * handles a whole document in one call. Events go to a handler, usually Recorder, whose log is
 * compared as text; refusals are compared by the message of the WorkbookError thrown.
 */
#include "formats/package/XmlStreamParser.h"
#include "formats/package/ZipPackage.h"

#include "tests/support/ThrownMessage.h"
#include "workbook/WorkbookError.h"

#include <gsf/gsf.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using pairsheet::formats::package::XmlAttributes;
using pairsheet::formats::package::XmlName;
using pairsheet::formats::package::XmlNamespace;
using pairsheet::formats::package::XmlStreamHandler;
using pairsheet::formats::package::XmlStreamParser;
using pairsheet::formats::package::ZipLimits;
using pairsheet::formats::package::ZipPackage;
using pairsheet::test::messageOf;
using pairsheet::workbook::WorkbookError;

namespace {

// Builds a zip archive in memory with libgsf's writer.
std::string makeZip(const std::vector<std::pair<std::string, std::string>>& members) {
    gsf_init();
    GsfOutput* sink = gsf_output_memory_new();
    GsfOutfile* zip = gsf_outfile_zip_new(sink, nullptr);
    for (const auto& [name, content] : members) {
        // Holds the folders opened for this member alone; two members in one folder each open it
        // anew.
        std::vector<GsfOutput*> opened;
        GsfOutfile* folder = zip;
        std::size_t start = 0;
        // Splits the name at "/": "xl/worksheets/sheet1.xml" opens the folders xl and worksheets
        // and leaves "sheet1.xml" for the file below.
        for (std::size_t slash; (slash = name.find('/', start)) != std::string::npos;
             start = slash + 1) {
            GsfOutput* dir =
                gsf_outfile_new_child(folder, name.substr(start, slash - start).c_str(), TRUE);
            opened.push_back(dir);
            folder = GSF_OUTFILE(dir);
        }
        GsfOutput* file = gsf_outfile_new_child(folder, name.substr(start).c_str(), FALSE);
        gsf_output_write(file, content.size(), reinterpret_cast<const guint8*>(content.data()));
        gsf_output_close(file);
        g_object_unref(file);
        // Closed from the innermost folder outwards, so no folder is closed before what it
        // contains.
        for (auto it = opened.rbegin(); it != opened.rend(); ++it) {
            gsf_output_close(*it);
            g_object_unref(*it);
        }
    }
    // Closing the zip writes its central directory into the sink, so the bytes are complete only
    // after this.
    gsf_output_close(GSF_OUTPUT(zip));
    g_object_unref(zip);
    const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink));
    // The byte pointer belongs to the sink, so the copy has to be made before the sink is released
    // below.
    std::string out(reinterpret_cast<const char*>(bytes), gsf_output_size(sink));
    g_object_unref(sink);
    return out;
}

std::string namespaceText(XmlNamespace ns) {
    switch (ns) {
    case XmlNamespace::None:
        return "";
    case XmlNamespace::SpreadsheetMain:
        return "main";
    case XmlNamespace::OdfTable:
        return "table";
    case XmlNamespace::Other:
        return "other";
    // The values not named above share one label, so the log cannot tell them apart.
    default:
        return "odf";
    }
}

// Records events as one line each, so a comparison shows the whole stream.
class Recorder : public XmlStreamHandler {
public:
    std::string log;
    // An attribute is logged as namespace, bar, name, equals sign and value; one without a
    // namespace therefore starts with a bare bar, as in "|name=A&B".
    void startElement(const XmlName& name, const XmlAttributes& attributes) override {
        // Text gathered so far precedes this tag and has to be logged first.
        flushText();
        log += "<" + namespaceText(name.ns) + "|" + std::string(name.local);
        for (const auto& attribute : attributes.all())
            log += " " + namespaceText(attribute.name.ns) + "|" +
                   std::string(attribute.name.local) + "=" + std::string(attribute.value);
        log += ">\n";
    }
    void endElement(const XmlName& name) override {
        flushText();
        log += "</" + std::string(name.local) + ">\n";
    }
    // Text may come in several calls, depending on how the input was cut. Gathering it until the
    // next tag gives one log line however it was split, which lets the bytewise run below match
    // the whole one.
    void characters(std::string_view text) override { text_ += text; }

private:
    void flushText() {
        if (!text_.empty())
            log += "'" + text_ + "'\n";
        text_.clear();
    }
    std::string text_;
};

} // namespace

TEST(ZipPackage, listsAndReadsMembersByPartName) {
    const std::string content = "<?xml version=\"1.0\"?><a>ä</a>";
    ZipPackage package = ZipPackage::openBytes(
        makeZip({{"[Content_Types].xml", "<Types/>"}, {"xl/worksheets/sheet1.xml", content}}),
        "Mappe.xlsx");
    std::vector<std::string> names = package.memberNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"[Content_Types].xml", "xl/worksheets/sheet1.xml"}));
    // A leading slash and the case of letters make no difference to a lookup, while the path of a
    // folder is not a member.
    EXPECT_TRUE(package.contains("/xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(package.contains("XL/Worksheets/Sheet1.xml"));
    EXPECT_FALSE(package.contains("xl/worksheets"));
    EXPECT_EQ(package.read("/xl/worksheets/sheet1.xml"), content);
    // Just the one member read has been inflated; opening the package, listing it and asking
    // contains add nothing to the count.
    EXPECT_EQ(package.bytesInflated(), content.size());
    EXPECT_EQ(messageOf<WorkbookError>([&] { package.read("xl/styles.xml"); }),
              "Die Datei \"Mappe.xlsx\" ist beschädigt: der Teil \"xl/styles.xml\" fehlt.");
}

TEST(ZipPackage, readsLargeMemberInChunks) {
    std::string big(300 * 1024, 'x');
    // Letters at each seventh position give the content a pattern, where a plain run of x would
    // look the same with its pieces swapped.
    for (std::size_t i = 0; i < big.size(); i += 7)
        big[i] = static_cast<char>('a' + i % 26);
    ZipPackage package = ZipPackage::openBytes(makeZip({{"data.xml", big}}), "a.zip");
    std::string joined;
    std::size_t pieces = 0;
    package.readChunks("data.xml", [&](std::string_view piece) {
        joined += piece;
        ++pieces;
    });
    EXPECT_EQ(joined, big);
    // One single piece would also pass the comparison above, so this line is what proves the
    // chunking.
    EXPECT_GT(pieces, 1u);
}

TEST(ZipPackage, refusesWhatIsNotAnArchive) {
    EXPECT_EQ(
        messageOf<WorkbookError>([] { ZipPackage::openBytes("Name;Wert\n1;2\n", "liste.xlsx"); }),
        "Die Datei \"liste.xlsx\" ist kein gültiges Arbeitsmappenpaket.");
    EXPECT_EQ(messageOf<WorkbookError>([] { ZipPackage::openBytes("", "leer.xlsx"); }),
              "Die Datei \"leer.xlsx\" ist leer.");
    EXPECT_EQ(
        messageOf<WorkbookError>([] { ZipPackage::openFile("/nonexistent-folder/fehlt.xlsx"); }),
        "Die Datei \"fehlt.xlsx\" kann nicht geöffnet werden. Sie ist nicht vorhanden.");
}

TEST(ZipPackage, stopsInflatingAtTheLimits) {
    const std::string zeros(3 * 1024 * 1024, '\0');
    const std::string archive = makeZip({{"a.xml", zeros}, {"b.xml", zeros}});
    // The 6 MiB of content shrink to less than 64 KiB, a factor above 96, so the refusals below
    // must come from the inflated size.
    ASSERT_LT(archive.size(), 64u * 1024) << "the fixture should compress like a bomb";

    // The limits are the size of one member, then the sum over the package. 1 << 20 lets 1 MiB
    // through, so the 3 MiB of a.xml go over.
    ZipPackage perMember = ZipPackage::openBytes(archive, "bombe.xlsx", {1 << 20, 1 << 30});
    EXPECT_EQ(messageOf<WorkbookError>([&] { perMember.read("a.xml"); }),
              "Die Datei \"bombe.xlsx\" wird nicht geöffnet: der Teil \"a.xml\" wäre entpackt "
              "größer als 1 MiB.");
    // Inflating must be broken off at the limit, not finished and then judged.
    EXPECT_LE(perMember.bytesInflated(), 1u << 20);

    // With 5 MiB in total, a.xml takes 3 MiB and passes; b.xml would bring the sum to 6 MiB.
    ZipPackage total = ZipPackage::openBytes(archive, "bombe.xlsx", {1 << 30, 5 << 20});
    EXPECT_EQ(total.read("a.xml").size(), zeros.size());
    EXPECT_EQ(messageOf<WorkbookError>([&] { total.read("b.xml"); }),
              "Die Datei \"bombe.xlsx\" wird nicht geöffnet: sie wäre entpackt größer als 5 MiB.");
    EXPECT_LE(total.bytesInflated(), 5u << 20);
}

TEST(ZipPackage, namesWithBackslashesAreReadAsPaths) {
    // makeZip does not split at backslashes, so these members are stored with a backslash in their
    // names.
    ZipPackage package = ZipPackage::openBytes(
        makeZip({{"xl\\workbook.xml", "<workbook/>"}, {"xl\\worksheets\\sheet1.xml", "<a/>"}}),
        "Mappe.xlsx");
    EXPECT_EQ(package.memberNames(),
              (std::vector<std::string>{"xl/workbook.xml", "xl/worksheets/sheet1.xml"}));
    EXPECT_EQ(package.read("/xl/worksheets/sheet1.xml"), "<a/>");

    // Two distinct stored names become the same path once the backslash is read as a slash.
    // Opening the package already refuses them, before a member is read.
    const std::string colliding = makeZip({{"xl/a.xml", "<eins/>"}, {"xl\\a.xml", "<zwei/>"}});
    EXPECT_EQ(messageOf<WorkbookError>([&] { ZipPackage::openBytes(colliding, "Mappe.xlsx"); }),
              "Die Datei \"Mappe.xlsx\" ist beschädigt: der Teil \"xl/a.xml\" kommt mehrfach vor, "
              "es ist nicht eindeutig, welcher gilt.");
}

// A member whose method libzip does not inflate (LZMA is not built into Debian's libzip, 77 is
// no method at all) is refused for that reason, not as unreadable.
TEST(ZipPackage, refusesMembersPackedByUnsupportedMethods) {
    for (const std::uint16_t method : {std::uint16_t{14}, std::uint16_t{77}}) {
        std::string archive = makeZip({{"a.xml", "<a/>"}});
        // The method is stored twice: 8 bytes into the local header and 10 bytes into the central
        // directory entry, which has one more two-byte version field. Both are changed so that
        // they agree.
        for (const auto& [signature, offset] :
             {std::pair{std::string_view("PK\x03\x04"), 8}, {std::string_view("PK\x01\x02"), 10}}) {
            const std::size_t at = archive.find(signature);
            ASSERT_NE(at, std::string::npos);
            // Zip fields are little-endian, low byte first: 77 is stored as 4D 00.
            archive[at + offset] = static_cast<char>(method & 0xFF);
            archive[at + offset + 1] = static_cast<char>(method >> 8);
        }
        // The altered archive still opens; the refusal comes when the member is read.
        ZipPackage package = ZipPackage::openBytes(archive, "Mappe.xlsx");
        EXPECT_EQ(messageOf<WorkbookError>([&] { package.read("a.xml"); }),
                  "Die Datei \"Mappe.xlsx\" kann nicht gelesen werden: der Teil \"a.xml\" ist mit "
                  "einem Verfahren gepackt, das nicht unterstützt wird (Methode " +
                      std::to_string(method) + ").");
    }
}

TEST(XmlStreamParser, resolvesNamespacesAndReferences) {
    const std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<x:workbook xmlns:x=\"http://schemas.openxmlformats.org/"
                                 "spreadsheetml/2006/main\" xmlns:r=\"urn:rel\">"
                                 "<x:sheet name=\"A&amp;B\" r:id=\"rId1\"/>"
                                 "<x:t>&lt;&#x20AC;&#8364;&gt;</x:t></x:workbook>";
    const std::string expected = "<main|workbook>\n"
                                 "<main|sheet |name=A&B other|id=rId1>\n"
                                 "</sheet>\n"
                                 "<main|t>\n"
                                 "'<€€>'\n"
                                 "</t>\n"
                                 "</workbook>\n";
    Recorder whole;
    XmlStreamParser::parse(document, whole, "m.xlsx", "xl/workbook.xml");
    EXPECT_EQ(whole.log, expected);

    Recorder bytewise;
    XmlStreamParser parser(bytewise, "m.xlsx", "xl/workbook.xml");
    // Feeding one byte at a time cuts tags, names and character references at every possible
    // place.
    for (char c : document)
        parser.feed(std::string_view(&c, 1));
    parser.finish();
    EXPECT_EQ(bytewise.log, expected);
}

// A prefix stands for the namespace its nearest declaration binds, from the tag that declares it
// to that tag's end; unprefixed elements are in the default namespace, unprefixed attributes in
// none.
TEST(XmlStreamParser, resolvesPrefixesInTheirScope) {
    const std::string main = "\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    const std::string table = "\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\"";
    // In the redeclaration case p already means urn:x in the tag of p:b itself, so b and c are
    // logged as other; p:d comes after the end of b and is main again.
    struct Case {
        const char* what;
        std::string document;
        std::string events;
    } cases[] = {
        {"default namespace", "<worksheet xmlns=" + main + "><row r=\"1\"/></worksheet>",
         "<main|worksheet>\n<main|row |r=1>\n</row>\n</worksheet>\n"},
        {"strict spreadsheetml",
         "<s:row xmlns:s=\"http://purl.oclc.org/ooxml/spreadsheetml/main\"/>",
         "<main|row>\n</row>\n"},
        {"foreign namespace, same local name", "<x:row xmlns:x=\"urn:foreign\" r=\"1\"/>",
         "<other|row |r=1>\n</row>\n"},
        {"no namespace", "<row/>", "<|row>\n</row>\n"},
        {"redeclared inside, restored after",
         "<p:a xmlns:p=" + main + "><p:b xmlns:p=\"urn:x\"><p:c/></p:b><p:d/></p:a>",
         "<main|a>\n<other|b>\n<other|c>\n</c>\n</b>\n<main|d>\n</d>\n</a>\n"},
        {"default namespace undeclared inside",
         "<a xmlns=" + main + "><b xmlns=\"\"><c/></b><d/></a>",
         "<main|a>\n<|b>\n<|c>\n</c>\n</b>\n<main|d>\n</d>\n</a>\n"},
        {"declared after its use in the same tag",
         "<t:table-cell t:style-name=\"ce1\" xmlns:t=" + table + "/>",
         "<table|table-cell table|style-name=ce1>\n</table-cell>\n"},
        {"xml prefix needs no declaration", "<t xml:space=\"preserve\"/>",
         "<|t other|space=preserve>\n</t>\n"},
        {"two prefixes for one namespace",
         "<a xmlns:p=\"urn:x\" xmlns:q=\"urn:x\" p:v=\"1\" q:w=\"2\"/>",
         "<|a other|v=1 other|w=2>\n</a>\n"},
    };
    for (const Case& c : cases) {
        Recorder recorder;
        XmlStreamParser::parse(c.document, recorder, "m.xlsx", "p.xml");
        EXPECT_EQ(recorder.log, c.events) << c.what;
    }
}

TEST(XmlStreamParser, refusesDoctypesAndBrokenXml) {
    // The entity lol2 would expand to eight copies of lol. The second document defines no entity
    // and merely points to an outside file, yet both must get the same message, because the
    // DOCTYPE itself is what is refused.
    const std::string laughs = "<?xml version=\"1.0\"?>\n"
                               "<!DOCTYPE lolz [<!ENTITY lol \"lol\">"
                               "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">]>\n"
                               "<lolz>&lol2;</lolz>";
    const std::string external = "<!DOCTYPE a SYSTEM \"file:///etc/passwd\"><a/>";
    // Breaches of the namespace rules are reported at the start of the tag that contains them.
    const char* kRefusedAtTagStart = "Die Datei \"m.xlsx\" ist beschädigt: der Teil \"p.xml\" ist "
                                     "kein gültiges XML (Zeile 1, Spalte 1).";
    const char* kRefusedDoctype = "Die Datei \"m.xlsx\" wird nicht gelesen: der Teil \"p.xml\" "
                                  "enthält eine DOCTYPE-Deklaration, die in einer Arbeitsmappe "
                                  "nicht vorkommt.";
    struct Case {
        const char* document;
        const char* message;
    } cases[] = {
        {laughs.c_str(), kRefusedDoctype},
        {external.c_str(), kRefusedDoctype},
        {"<a>\n<b></a>", "Die Datei \"m.xlsx\" ist beschädigt: der Teil \"p.xml\" ist kein "
                         "gültiges XML (Zeile 2, Spalte 6)."},
        {"<a>&undefined;</a>", "Die Datei \"m.xlsx\" ist beschädigt: der Teil \"p.xml\" ist kein "
                               "gültiges XML (Zeile 1, Spalte 4)."},
        {"<a><b>", "Die Datei \"m.xlsx\" ist beschädigt: der Teil \"p.xml\" ist kein gültiges XML "
                   "(Zeile 1, Spalte 7)."},
        // Well-formed XML that breaks the namespace rules.
        {"<a>\n <p:b/></a>", "Die Datei \"m.xlsx\" ist beschädigt: der Teil \"p.xml\" ist kein "
                             "gültiges XML (Zeile 2, Spalte 2)."},
        {"<a p:x=\"1\"/>", kRefusedAtTagStart},
        {"<a xmlns:p=\"\"/>", kRefusedAtTagStart},
        {"<a xmlns:xml=\"urn:x\"/>", kRefusedAtTagStart},
        {"<a xmlns:xmlns=\"urn:x\"/>", kRefusedAtTagStart},
        {"<a xmlns=\"http://www.w3.org/XML/1998/namespace\"/>", kRefusedAtTagStart},
        {"<a:b:c xmlns:a=\"urn:x\"/>", kRefusedAtTagStart},
        {"<a xmlns:p=\"urn:x\" xmlns:q=\"urn:x\" p:v=\"1\" q:v=\"2\"/>", kRefusedAtTagStart},
        {"<?xml version=\"1.0\" encoding=\"EBCDIC-CP-DE\"?><a/>",
         "Die Datei \"m.xlsx\" kann nicht gelesen werden: der Teil \"p.xml\" ist in der "
         "Zeichenkodierung \"EBCDIC-CP-DE\" geschrieben, die nicht unterstützt wird."},
    };
    for (const Case& c : cases) {
        Recorder recorder;
        EXPECT_EQ(messageOf<WorkbookError>(
                      [&] { XmlStreamParser::parse(c.document, recorder, "m.xlsx", "p.xml"); }),
                  c.message)
            << c.document;
    }
}

TEST(XmlStreamParser, passesHandlerExceptionsThrough) {
    class Refuser : public Recorder {
    public:
        void startElement(const XmlName& name, const XmlAttributes& attributes) override {
            // The tag is logged before the throw, so "after" is missing from the log because
            // parsing ended, not because logging did.
            Recorder::startElement(name, attributes);
            if (name.local == "stop")
                throw WorkbookError("angehalten");
        }
    } refuser;
    EXPECT_EQ(messageOf<WorkbookError>([&] {
                  XmlStreamParser::parse("<a><stop/><after/></a>", refuser, "m.xlsx", "p.xml");
              }),
              "angehalten");
    EXPECT_EQ(refuser.log.find("after"), std::string::npos);
}

// A start tag just under the limit arrives whole however the pieces fall, and one just over it is
// refused at its start. Text is handed on in pieces and passes the limit.
TEST(XmlStreamParser, takesStartTagsUpTo32MiBAndRefusesLongerOnes) {
    class Sizes : public XmlStreamHandler {
    public:
        std::size_t attribute = 0;
        std::size_t text = 0;
        void startElement(const XmlName&, const XmlAttributes& attributes) override {
            // find gives a null pointer for a tag without v, such as a, and the size then stays as
            // it was.
            if (const std::string_view* value = attributes.find("v"))
                attribute = value->size();
        }
        void endElement(const XmlName&) override {}
        // Adds up because text comes in pieces; an attribute value comes whole, hence the plain
        // assignment above.
        void characters(std::string_view piece) override { text += piece.size(); }
    };
    const auto feedInPieces = [](const std::string& document, XmlStreamHandler& handler) {
        XmlStreamParser parser(handler, "m.xlsx", "p.xml");
        // Pieces of 64 KiB cut a 30 MiB tag about 480 times; substr shortens the last piece.
        for (std::size_t at = 0; at < document.size(); at += 64 * 1024)
            parser.feed(std::string_view(document).substr(at, 64 * 1024));
        parser.finish();
    };
    const std::size_t under = 30u << 20;
    // One byte over 32 MiB, used first for text, which must pass, and then for an attribute value,
    // which must not.
    const std::size_t over = (32u << 20) + 1;

    Sizes sizes;
    feedInPieces("<a><b v=\"" + std::string(under, 'x') + "\"/>" + std::string(over, 'y') + "</a>",
                 sizes);
    EXPECT_EQ(sizes.attribute, under);
    EXPECT_EQ(sizes.text, over);

    Sizes refused;
    EXPECT_EQ(messageOf<WorkbookError>([&] {
                  feedInPieces("<a>\n <b v=\"" + std::string(over, 'x') + "\"/></a>", refused);
              }),
              "Die Datei \"m.xlsx\" ist beschädigt: der Teil \"p.xml\" enthält ein Element von "
              "mehr als 32 MiB (Zeile 2, Spalte 2).");
    // Still zero because the handler is never called for the refused tag.
    EXPECT_EQ(refused.attribute, 0u);
}
