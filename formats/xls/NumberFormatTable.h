#pragma once

#include "workbook/NumberFormatKind.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace pairsheet::formats::xls {

// The number format of each XF record, fed with the FORMAT and XF records of the workbook globals:
// which kind of value a number stored with an XF index shows.
class NumberFormatTable {
public:
    // A FORMAT record: format id and its format code (UTF-8).
    void addFormat(std::uint16_t id, std::string code);
    // The next XF record, in file order; formatId is its ifmt field.
    void addXf(std::uint16_t formatId);

    // The kind of the format of this XF. Unknown XF indices give General.
    workbook::NumberFormatKind kindOfXf(std::uint16_t xfIndex);

private:
    workbook::NumberFormatKind kindOfFormat(std::uint16_t id) const;

    std::unordered_map<std::uint16_t, std::string> formats_;
    std::vector<std::uint16_t> xfFormats_;
    std::vector<workbook::NumberFormatKind> xfKinds_;
    bool resolved_ = false;
};

} // namespace pairsheet::formats::xls
