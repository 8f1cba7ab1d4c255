/*
 * Finds the relationships part that belongs to a package part, parses it and answers lookups by id
 * or by type. XlsxRelationships::read streams the XML in chunks through a RelationshipsHandler,
 * which collects the raw entries in list_; only after the parse does it turn the targets into part
 * names with resolve and build indexOfId_. resolve is plain text work without access to the
 * package, so it also serves to work out a part name that no relationship gives.
 */
#include "formats/xlsx/XlsxRelationships.h"

#include "formats/package/XmlStreamParser.h"

#include <charconv>

namespace pairsheet::formats::xlsx {

using formats::package::XmlAttributes;
using formats::package::XmlName;
using formats::package::XmlStreamParser;

namespace {

// A percent sign counts only with two hex digits after it: "a%20b" becomes "a b", while "100%" and
// "%4g" stay as they are, the latter because from_chars stops after one digit.
std::string percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char byte = 0;
        const char* digits = text.data() + i + 1;
        if (text[i] == '%' && i + 2 < text.size() &&
            std::from_chars(digits, digits + 2, byte, 16).ptr == digits + 2) {
            out += static_cast<char>(byte);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Appends to the caller's list through a reference, so that list must outlive the handler. Targets
// are stored as written.
class RelationshipsHandler : public formats::package::XmlStreamHandler {
public:
    explicit RelationshipsHandler(std::vector<XlsxRelationships::Relationship>& list)
        : list_(list) {}

    void startElement(const XmlName& name, const XmlAttributes& attributes) override {
        if (name.local != "Relationship")
            return;
        const std::string_view* id = attributes.find("Id");
        const std::string_view* type = attributes.find("Type");
        const std::string_view* target = attributes.find("Target");
        const std::string_view* mode = attributes.find("TargetMode");
        // An entry without an id, type or target cannot be looked up or followed, and an external
        // target is no part of the package, so neither is kept.
        if (!id || !type || !target || (mode && *mode == "External"))
            return;
        // Keeping only the text after the last slash lets firstOfType compare short names; a type
        // without a slash is kept whole.
        const std::size_t slash = type->rfind('/');
        list_.push_back(
            {std::string(*id),
             std::string(slash == std::string_view::npos ? *type : type->substr(slash + 1)),
             std::string(*target)});
    }
    void endElement(const XmlName&) override {}
    void characters(std::string_view) override {}

private:
    std::vector<XlsxRelationships::Relationship>& list_;
};

} // namespace

XlsxRelationships XlsxRelationships::read(formats::package::ZipPackage& package,
                                          const std::string& sourcePart) {
    const std::size_t slash = sourcePart.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : sourcePart.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? sourcePart : sourcePart.substr(slash + 1);
    // For the package itself folder and file are both empty, which gives "_rels/.rels".
    const std::string relsPart = folder + "_rels/" + file + ".rels";

    XlsxRelationships result;
    if (!package.contains(relsPart))
        return result;
    RelationshipsHandler handler(result.list_);
    XmlStreamParser parser(handler, package.displayName(), relsPart);
    package.readChunks(relsPart, [&](std::string_view chunk) { parser.feed(chunk); });
    parser.finish();
    for (std::size_t i = 0; i < result.list_.size(); ++i) {
        result.list_[i].target = resolve(sourcePart, result.list_[i].target);
        // emplace leaves an existing key alone, which is what makes the first of several equal ids
        // win. The map holds positions rather than pointers, so it stays right when the object is
        // copied or moved.
        result.indexOfId_.emplace(result.list_[i].id, i);
    }
    return result;
}

// The pointer leads into list_ and is valid only as long as this object lives; null means the id
// is unknown.
const XlsxRelationships::Relationship* XlsxRelationships::byId(std::string_view id) const {
    const auto at = indexOfId_.find(std::string(id));
    return at == indexOfId_.end() ? nullptr : &list_[at->second];
}

const XlsxRelationships::Relationship* XlsxRelationships::firstOfType(std::string_view type) const {
    for (const Relationship& relationship : list_)
        if (relationship.type == type)
            return &relationship;
    return nullptr;
}

std::string XlsxRelationships::resolve(const std::string& sourcePart, std::string_view target) {
    std::string path = percentDecoded(target);
    if (const std::size_t end = path.find_first_of("?#"); end != std::string::npos)
        path.resize(end);
    if (path.empty() || path.front() != '/') {
        const std::size_t slash = sourcePart.rfind('/');
        path = (slash == std::string::npos ? "" : sourcePart.substr(0, slash + 1)) + path;
    }
    // Normalise "." and ".." segments.
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string segment = path.substr(start, end - start);
        // ".." drops the segment before it, and at the top of the package it does nothing.
        // "../docProps/./a.xml" against "xl/workbook.xml" starts as "xl/../docProps/./a.xml" and
        // ends as "docProps/a.xml".
        if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::string resolved;
    for (const std::string& segment : segments) {
        if (!resolved.empty())
            resolved += '/';
        resolved += segment;
    }
    return resolved;
}

} // namespace pairsheet::formats::xlsx
