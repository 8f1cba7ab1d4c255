#pragma once

#include "formats/package/ZipPackage.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pairsheet::formats::xlsx {

// The relationships of one part of a package ("xl/_rels/workbook.xml.rels" for
// "xl/workbook.xml"), with targets resolved to part names ("xl/worksheets/sheet1.xml"), whether
// they were written relative to the part's folder or as absolute names ("/xl/worksheets/...").
class XlsxRelationships {
public:
    struct Relationship {
        std::string id;
        // The last segment of the type URI ("worksheet", "sharedStrings", "officeDocument"), the
        // same in transitional and strict files.
        std::string type;
        std::string target;
    };

    // Reads the relationships of sourcePart ("" for the package itself). A missing
    // relationships part gives none; a malformed one throws workbook::WorkbookError.
    static XlsxRelationships read(formats::package::ZipPackage& package,
                                  const std::string& sourcePart);

    const Relationship* byId(std::string_view id) const;
    const Relationship* firstOfType(std::string_view type) const;

    // Resolves a target against the folder of sourcePart: "worksheets/s.xml" against
    // "xl/workbook.xml" is "xl/worksheets/s.xml"; "/xl/s.xml" is "xl/s.xml"; "%20" is decoded.
    static std::string resolve(const std::string& sourcePart, std::string_view target);

private:
    std::vector<Relationship> list_;
    // A workbook may list thousands of sheets, each looked up by its id; the first of an id wins.
    std::unordered_map<std::string, std::size_t> indexOfId_;
};

} // namespace pairsheet::formats::xlsx
