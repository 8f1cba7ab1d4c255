#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pairsheet::format_package {

// An element or attribute name split by namespace: uri is the namespace the prefix stood for
// (empty for unprefixed attributes and for elements outside any namespace), local the name
// after the prefix. Handlers compare uri and local and never see prefixes, so a file that binds
// its own prefixes ("x:row" instead of "row") reads the same.
struct XmlName {
    std::string_view uri;
    std::string_view local;
};

struct XmlAttribute {
    XmlName name;
    std::string_view value;
};

// The attributes of one start tag, valid only during the startElement call.
class XmlAttributes {
public:
    explicit XmlAttributes(const std::vector<XmlAttribute>& list) : list_(list) {}
    // The value of the attribute with that namespace and local name, or nullptr.
    const std::string_view* find(std::string_view uri, std::string_view local) const;
    // Same, for an attribute without namespace (the usual case).
    const std::string_view* find(std::string_view local) const { return find({}, local); }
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
// and the predefined and numeric character references, and nothing else: a document with a
// DOCTYPE is refused outright, so no entity is ever declared or expanded (no entity bombs, no
// external entities). Its work is linear in the size of the part, however the pieces fall: a
// single start tag or comment over 32 MiB is refused as damaged as soon as it is seen (text is
// handed on in pieces and has no such limit). Malformed XML, a DOCTYPE, such a token and exhausted
// memory throw workbook::WorkbookError naming the file and the part, with the line and column.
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

} // namespace pairsheet::format_package
