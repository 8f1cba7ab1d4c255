#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pairsheet::formats::package {

// The namespaces the readers tell apart, each resolved once where a document declares it. None
// is no namespace at all (unprefixed attributes, and elements where no default namespace is
// declared); every namespace not listed here is Other.
enum class XmlNamespace : std::uint8_t {
    None,
    Other,
    SpreadsheetMain, // spreadsheetml, transitional and strict
    OdfOffice,
    OdfTable,
    OdfText,
    OdfStyle,
    OdfDataStyle,
    OdfConfig,
    OdfManifest,
    CalcExt,
    Spreadsheet2003, // the XML spreadsheets of Excel 2002 and 2003
    OfficeExcel,     // the same files' workbook settings
};

// An element or attribute name by namespace: ns is the namespace its prefix stood for, local the
// name after the prefix. Handlers compare ns and local and never see prefixes, so a file that
// binds its own prefixes ("x:row" instead of "row") reads the same.
struct XmlName {
    XmlNamespace ns;
    std::string_view local;

    bool is(XmlNamespace space, std::string_view name) const {
        return ns == space && local == name;
    }
};

struct XmlAttribute {
    XmlName name;
    std::string_view value;
};

// The attributes of one start tag, valid only during the startElement call. Namespace
// declarations are not among them.
class XmlAttributes {
public:
    explicit XmlAttributes(const std::vector<XmlAttribute>& list) : list_(list) {}
    // The value of the attribute with that namespace and local name, or nullptr.
    const std::string_view* find(XmlNamespace ns, std::string_view local) const;
    // Same, for an attribute without namespace (the usual case).
    const std::string_view* find(std::string_view local) const {
        return find(XmlNamespace::None, local);
    }
    const std::vector<XmlAttribute>& all() const { return list_; }

private:
    const std::vector<XmlAttribute>& list_;
};

// Receives the events of an XmlStreamParser. Character data of one text node may arrive in
// several pieces. A handler may throw (for example workbook::WorkbookError); the parser stops
// and the exception leaves feed() or finish() unchanged.
class XmlStreamHandler {
public:
    virtual ~XmlStreamHandler() = default;
    virtual void startElement(const XmlName& name, const XmlAttributes& attributes) = 0;
    virtual void endElement(const XmlName& name) = 0;
    virtual void characters(std::string_view text) = 0;
};

// A streaming XML reader on expat for the parts of a workbook package. It resolves namespaces
// (refusing names whose prefix is not declared, as a namespace-aware parser does) and the
// predefined and numeric character references, and nothing else: a document with a
// DOCTYPE is refused outright, so no entity is ever declared or expanded (no entity bombs, no
// external entities). Its work is linear in the size of the part, however the pieces fall: a
// single start tag or comment over 32 MiB is refused as damaged as soon as it is seen (text is
// handed on in pieces and has no such limit). Malformed XML, a DOCTYPE, such a token and exhausted
// memory throw workbook::WorkbookError naming the file and the part, with the line and column; a
// document in an encoding expat does not know (it knows UTF-8, UTF-16, ISO-8859-1 and US-ASCII)
// throws one that names the encoding.
class XmlStreamParser {
public:
    XmlStreamParser(XmlStreamHandler& handler, std::string fileName, std::string partName);
    ~XmlStreamParser();
    XmlStreamParser(const XmlStreamParser&) = delete;
    XmlStreamParser& operator=(const XmlStreamParser&) = delete;

    // Parses the next piece of the document.
    void feed(std::string_view chunk);
    // Ends the document; throws if it is incomplete.
    void finish();

    // Parses a whole document held in memory.
    static void parse(std::string_view document, XmlStreamHandler& handler,
                      const std::string& fileName, const std::string& partName);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace pairsheet::formats::package
