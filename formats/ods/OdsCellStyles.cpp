#include "OdsCellStyles.h"

namespace pairsheet::format_ods {

using format_package::XmlAttributes;
using format_package::XmlName;

namespace {

constexpr std::string_view kStyle = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
constexpr std::string_view kNumber = "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0";
// Inheritance deeper than this is a loop in a damaged file.
constexpr int kMaxParents = 32;

} // namespace

void OdsCellStyles::startElement(const XmlName& name, const XmlAttributes& attributes) {
    const std::string_view* styleName = attributes.find(kStyle, "name");
    if (!styleName)
        return;
    if (name.uri == kNumber && name.local == "boolean-style") {
        booleanDataStyles_.emplace(*styleName);
        return;
    }
    if (name.uri != kStyle || name.local != "style")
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
        if (!style->second.dataStyle.empty())
            return booleanDataStyles_.contains(style->second.dataStyle);
        name = &style->second.parent;
    }
    return false;
}

} // namespace pairsheet::format_ods
