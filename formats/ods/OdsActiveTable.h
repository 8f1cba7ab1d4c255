#pragma once

#include "formats/package/XmlStreamParser.h"

#include <string>
#include <vector>

namespace pairsheet::formats::ods {

// Finds the first "ActiveTable" setting of a document's settings, the name of the table shown
// when the file was saved.
class OdsActiveTable : public formats::package::XmlStreamHandler {
public:
    void startElement(const formats::package::XmlName& name,
                      const formats::package::XmlAttributes& attributes) override;
    void endElement(const formats::package::XmlName&) override;
    void characters(std::string_view text) override;

    // The active table's index among the tables' names; 0 (the first) when no setting names one
    // of them.
    std::size_t indexIn(const std::vector<std::string>& names) const;

private:
    bool inActiveTable_ = false;
    bool found_ = false;
    std::string name_;
};

} // namespace pairsheet::formats::ods
