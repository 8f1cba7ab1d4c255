#pragma once

#include "CellValue.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pairsheet::format_xls {

// Decides from a cell's XF index whether its number is a plain number, a date/time or a currency
// amount, the way the spreadsheet application hands such cells out. Fed with the FORMAT and XF
// records of the workbook globals.
class NumberFormatTable {
public:
    // A FORMAT record: format id and its format code (UTF-8).
    void addFormat(std::uint16_t id, std::string code);
    // The next XF record, in file order; formatId is its ifmt field.
    void addXf(std::uint16_t formatId);

    // Number, Date or Currency for a number stored with this XF. Unknown XF indices give Number.
    workbook::CellKind kindOfXf(std::uint16_t xfIndex);

    // The kind of a format code: Date when it holds date or time tokens outside quotes and
    // brackets (or an elapsed-time bracket such as [h]), Currency when it shows a currency symbol
    // or a [$€-407] currency tag, Number otherwise.
    static workbook::CellKind kindOfCode(std::string_view code);
    // The kind of a built-in format id that has no FORMAT record.
    static workbook::CellKind kindOfBuiltin(std::uint16_t id);

private:
    workbook::CellKind kindOfFormat(std::uint16_t id) const;

    std::unordered_map<std::uint16_t, std::string> formats_;
    std::vector<std::uint16_t> xfFormats_;
    std::vector<workbook::CellKind> xfKinds_;
    bool resolved_ = false;
};

} // namespace pairsheet::format_xls
