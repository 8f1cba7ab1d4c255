/*
 * Picks the table name out of the settings as their XML is parsed and later looks it up among the
 * sheets' names, so the lookup has to wait until parsing has ended.
 */
#include "formats/ods/OdsActiveTable.h"

namespace pairsheet::formats::ods {

using formats::package::XmlAttributes;
using formats::package::XmlName;
using formats::package::XmlNamespace;

namespace {

constexpr XmlNamespace kConfig = XmlNamespace::OdfConfig;

} // namespace

void OdsActiveTable::startElement(const XmlName& name, const XmlAttributes& attributes) {
    const std::string_view* item = attributes.find(kConfig, "name");
    inActiveTable_ = !found_ && name.is(kConfig, "config-item") && item && *item == "ActiveTable";
}

void OdsActiveTable::endElement(const XmlName&) {
    if (inActiveTable_)
        found_ = true;
    inActiveTable_ = false;
}

void OdsActiveTable::characters(std::string_view text) {
    // Tested before appending: the limit stops further pieces of text, it does not cut the piece
    // that crosses 1024.
    if (inActiveTable_ && name_.size() < 1024)
        name_.append(text);
}

std::size_t OdsActiveTable::indexIn(const std::vector<std::string>& names) const {
    for (std::size_t i = 0; found_ && i < names.size(); ++i)
        if (names[i] == name_)
            return i;
    return 0;
}

} // namespace pairsheet::formats::ods
