#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pairsheet::workbook {

// The kinds of value a worksheet cell delivers, as a spreadsheet application hands them out:
// numbers, numbers formatted as dates or currency, text, booleans and error values.
enum class CellKind : std::uint8_t { Empty, Number, Date, Currency, Text, Boolean, Error };

// Error codes of error cells, as the spreadsheet application numbers them (#NULL! = 0x00,
// #DIV/0! = 0x07, #VALUE! = 0x0F, #REF! = 0x17, #NAME? = 0x1D, #NUM! = 0x24, #N/A = 0x2A).
enum class CellErrorCode : std::uint8_t {
    Null = 0x00,
    Div0 = 0x07,
    Value = 0x0F,
    Ref = 0x17,
    Name = 0x1D,
    Num = 0x24,
    NA = 0x2A
};

// One cell's value. number holds Number, Currency (the amount) and Date (the serial day number
// counted from 1899-12-30, fraction = time of day, already moved off the workbook's date system).
// A Date with leapDay1900 is 29 February 1900, a day the 1900 date system counts although it never
// existed and that no count from 1899-12-30 can name; its number is the time of day.
// CellValue owns its text; CellValueView, as a sheet hands its cells out, borrows it from wherever
// the value is kept (valid as long as that is not changed).
template <typename Text> struct BasicCellValue {
    CellKind kind = CellKind::Empty;
    bool boolean = false;
    bool leapDay1900 = false;
    CellErrorCode error = CellErrorCode::Null;
    double number = 0.0;
    Text text;

    static BasicCellValue makeNumber(double v) {
        return {CellKind::Number, false, false, {}, v, {}};
    }
    static BasicCellValue makeDate(double serial) {
        return {CellKind::Date, false, false, {}, serial, {}};
    }
    static BasicCellValue makeLeapDay1900(double timeOfDay) {
        return {CellKind::Date, false, true, {}, timeOfDay, {}};
    }
    static BasicCellValue makeCurrency(double v) {
        return {CellKind::Currency, false, false, {}, v, {}};
    }
    static BasicCellValue makeText(Text s) {
        return {CellKind::Text, false, false, {}, 0.0, std::move(s)};
    }
    static BasicCellValue makeBoolean(bool b) { return {CellKind::Boolean, b, false, {}, 0.0, {}}; }
    static BasicCellValue makeError(CellErrorCode e) {
        return {CellKind::Error, false, false, e, 0.0, {}};
    }

    bool operator==(const BasicCellValue&) const = default;

    BasicCellValue<std::string_view> view() const {
        return {kind, boolean, leapDay1900, error, number, text};
    }
};

using CellValue = BasicCellValue<std::string>;
using CellValueView = BasicCellValue<std::string_view>;

} // namespace pairsheet::workbook
