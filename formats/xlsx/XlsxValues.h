#pragma once

#include "workbook/CellValue.h"
#include "workbook/DateSerial.h"
#include "workbook/NumberFormatKind.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace pairsheet::formats::xlsx {

// The texts of a workbook package's attributes and cell values, turned into what they stand for.

// The text without the XML white space (space, tab, line feed, carriage return) around it.
std::string_view trimmedSpace(std::string_view text);

// A decimal count, saturating at 2^32 so that huge values still compare as too large; nothing for
// a text that is not one.
std::optional<std::uint64_t> parseCount(std::string_view text);

// Whether a boolean attribute or value is set ("1" or "true").
bool isTrue(std::string_view text);

// The value of a cell whose type attribute is `type` ("b", "e", "d"; any other is a number) from
// the text of its <v> element: nothing when the text is no value of that type, an Empty value for
// a number without digits. A number becomes a date or currency amount by its style's kind.
std::optional<workbook::CellValue> storedValue(std::string_view type, std::string_view text,
                                               workbook::NumberFormatKind kind,
                                               workbook::DateSystem dateSystem);

} // namespace pairsheet::formats::xlsx
