/*
 * Translates between error codes, their numbers and their English and German names, all by
 * searching one table, so a new code needs just one new row there.
 */
#include "workbook/CellError.h"

#include <array>
#include <utility>

namespace pairsheet::workbook {

namespace {

struct ErrorNames {
    CellErrorCode code;
    std::string_view english;
    std::string_view german;
};

constexpr std::array<ErrorNames, 7> kErrorNames = {{
    {CellErrorCode::Null, "#NULL!", "#NULL!"},
    {CellErrorCode::Div0, "#DIV/0!", "#DIV/0!"},
    {CellErrorCode::Value, "#VALUE!", "#WERT!"},
    {CellErrorCode::Ref, "#REF!", "#BEZUG!"},
    {CellErrorCode::Name, "#NAME?", "#NAME?"},
    {CellErrorCode::Num, "#NUM!", "#ZAHL!"},
    {CellErrorCode::NA, "#N/A", "#NV"},
}};

} // namespace

std::string_view errorName(CellErrorCode code) {
    for (const ErrorNames& names : kErrorNames)
        if (names.code == code)
            return names.english;
    // Reached only for a code outside the table, such as one cast from an arbitrary number.
    return "#N/A";
}

std::string_view germanErrorName(CellErrorCode code) {
    for (const ErrorNames& names : kErrorNames)
        if (names.code == code)
            return names.german;
    return "#NV";
}

// Matches the English spelling exactly: "#VALUE!" is found, "#WERT!" is not.
std::optional<CellErrorCode> errorCodeNamed(std::string_view name) {
    for (const ErrorNames& names : kErrorNames)
        if (names.english == name)
            return names.code;
    return std::nullopt;
}

std::optional<CellErrorCode> errorCodeNumbered(std::uint32_t number) {
    // Widens the code rather than narrowing the number; otherwise 0x107 would pass as 0x07.
    for (const ErrorNames& names : kErrorNames)
        if (static_cast<std::uint32_t>(names.code) == number)
            return names.code;
    return std::nullopt;
}

} // namespace pairsheet::workbook
