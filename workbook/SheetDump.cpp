/*
 * Writes a sheet as text, one line per row, so that sheets can be compared by their dumps.
 * dumpSheet walks the used range and looks up each cell. cellText puts a letter for the kind
 * before the value, so the number 1 ("n:1") and the text "1" ("t:1") stay apart, and
 * escapedCellText keeps separators inside texts from looking like real ones.
 */
#include "workbook/SheetDump.h"

#include "workbook/CellError.h"

#include <cstdio>

namespace pairsheet::workbook {

namespace {

std::string numberText(double value) {
    // The longest finite result, such as "-1.23456789012345e-308", has 22 characters and fits.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

std::string cellText(const CellValueView& value) {
    switch (value.kind) {
    case CellKind::Empty:
        return {};
    case CellKind::Number:
        return "n:" + numberText(value.number);
    case CellKind::Date:
        return value.leapDay1900 ? "d:29.02.1900+" + numberText(value.number)
                                 : "d:" + numberText(value.number);
    case CellKind::Currency:
        return "c:" + numberText(value.number);
    case CellKind::Text:
        return "t:" + escapedCellText(value.text);
    case CellKind::Boolean:
        return value.boolean ? "b:1" : "b:0";
    case CellKind::Error:
        return "e:" + std::string(errorName(value.error));
    }
    return {};
}

} // namespace

std::string escapedCellText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '|':
            out += "\\|";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Example: 2 rows by 3 columns with only the number 5 in B1 give the lines "2x3", "|n:5|" and
// "||".
std::string dumpSheet(const Sheet& sheet) {
    std::string out =
        std::to_string(sheet.lastRow()) + "x" + std::to_string(sheet.lastColumn()) + "\n";
    for (std::uint32_t row = 1; row <= sheet.lastRow(); ++row) {
        for (std::uint32_t column = 1; column <= sheet.lastColumn(); ++column) {
            if (column > 1)
                out += '|';
            if (const auto value = sheet.cell(row, column))
                out += cellText(*value);
        }
        out += '\n';
    }
    return out;
}

} // namespace pairsheet::workbook
