/*
 * Gathers cell styles and boolean data styles from start tags, and answers later whether a given
 * cell style shows truth values. Parents and data styles are kept as names and followed only when
 * asked, so a style may be declared before the one it refers to. A later cell style of the same
 * name replaces the earlier one.
 */
#include "formats/ods/OdsCellStyles.h"

namespace pairsheet::formats::ods {

using formats::package::XmlAttributes;
using formats::package::XmlName;
using formats::package::XmlNamespace;

namespace {

constexpr XmlNamespace kStyle = XmlNamespace::OdfStyle;
constexpr XmlNamespace kDataStyle = XmlNamespace::OdfDataStyle;
// Inheritance deeper than this is a loop in a damaged file.
constexpr int kMaxParents = 32;

} // namespace

void OdsCellStyles::startElement(const XmlName& name, const XmlAttributes& attributes) {
    const std::string_view* styleName = attributes.find(kStyle, "name");
    if (!styleName)
        return;
    if (name.is(kDataStyle, "boolean-style")) {
        booleanDataStyles_.emplace(*styleName);
        return;
    }
    if (!name.is(kStyle, "style"))
        return;
    const std::string_view* family = attributes.find(kStyle, "family");
    if (!family || *family != "table-cell")
        return;
    CellStyle style;
    if (const std::string_view* data = attributes.find(kStyle, "data-style-name"))
        style.dataStyle = std::string(*data);
    if (const std::string_view* parent = attributes.find(kStyle, "parent-style-name"))
        style.parent = std::string(*parent);
    cellStyles_[std::string(*styleName)] = std::move(style);
}

bool OdsCellStyles::showsBoolean(const std::string& cellStyle) const {
    const std::string* name = &cellStyle;
    for (int depth = 0; depth < kMaxParents; ++depth) {
        const auto style = cellStyles_.find(*name);
        if (style == cellStyles_.end())
            return false;
        // The nearest style that names a data style decides; a boolean one further up no longer
        // counts.
        if (!style->second.dataStyle.empty())
            return booleanDataStyles_.contains(style->second.dataStyle);
        name = &style->second.parent;
    }
    // Reached after 32 styles without a data style, as when a style is its own parent.
    return false;
}

} // namespace pairsheet::formats::ods
