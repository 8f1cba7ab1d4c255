/*
 * Turns the raw text of attributes and cell values into counts, flags and CellValues. storedValue
 * chooses by the cell's type attribute and falls through to a number for types it does not list.
 * An empty optional means the text is invalid, which callers must keep apart from a present but
 * Empty value.
 */
#include "formats/xlsx/XlsxValues.h"

#include "workbook/CellError.h"
#include "workbook/NumberText.h"

#include <algorithm>

namespace pairsheet::formats::xlsx {

using workbook::CellValue;

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

std::string_view trimmedSpace(std::string_view text) {
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Signs and inner spaces make the text invalid; only spaces around it are dropped.
std::optional<std::uint64_t> parseCount(std::string_view text) {
    text = trimmedSpace(text);
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // Capping after each digit keeps the product far from overflow however long the text is:
        // "4294967297" ends at 4294967296, and further digits leave it there.
        value = std::min<std::uint64_t>(value * 10 + static_cast<std::uint64_t>(c - '0'),
                                        std::uint64_t{1} << 32);
    }
    return value;
}

// Compares exactly, so text that may have spaces around it must be trimmed first, as storedValue
// does.
bool isTrue(std::string_view text) {
    return text == "1" || text == "true";
}

std::optional<CellValue> storedValue(std::string_view type, std::string_view text,
                                     workbook::NumberFormatKind kind,
                                     workbook::DateSystem dateSystem) {
    if (type == "b") {
        const std::string_view value = trimmedSpace(text);
        if (value != "0" && value != "1" && value != "true" && value != "false")
            return std::nullopt;
        return CellValue::makeBoolean(isTrue(value));
    }
    if (type == "e") {
        // The newer error codes (#SPILL!, #CALC!, ...) have no number of their own and show as
        // #N/A.
        return CellValue::makeError(
            workbook::errorCodeNamed(trimmedSpace(text)).value_or(workbook::CellErrorCode::NA));
    }
    // The text itself spells out the date, so neither the style's kind nor the file's date system
    // plays a part.
    if (type == "d") {
        const auto serial = workbook::parseIsoDateTime(text);
        if (!serial)
            return std::nullopt;
        return CellValue::makeDate(*serial);
    }
    // Blank text is told apart before parsing, since it means an empty cell and not a bad number.
    if (trimmedSpace(text).empty())
        return CellValue{};
    const auto number = workbook::parseStoredNumber(text, workbook::NonFinite::Keep);
    if (!number)
        return std::nullopt;
    return workbook::numberCell(*number, kind, dateSystem);
}

} // namespace pairsheet::formats::xlsx
