#pragma once

#include "formats/package/XmlStreamParser.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace pairsheet::formats::ods {

// The cell styles of a document and the data styles they show numbers in, collected from the
// styles of styles.xml and the automatic styles of content.xml. LibreOffice keeps a formula's
// truth value as a float in a cell whose style shows it with a boolean data style.
class OdsCellStyles : public formats::package::XmlStreamHandler {
public:
    void startElement(const formats::package::XmlName& name,
                      const formats::package::XmlAttributes& attributes) override;
    void endElement(const formats::package::XmlName&) override {}
    void characters(std::string_view) override {}

    // Whether the cell style, or the style it inherits from, shows numbers as truth values.
    bool showsBoolean(const std::string& cellStyle) const;

private:
    struct CellStyle {
        std::string dataStyle;
        std::string parent;
    };
    std::unordered_map<std::string, CellStyle> cellStyles_;
    std::unordered_set<std::string> booleanDataStyles_;
};

} // namespace pairsheet::formats::ods
