#pragma once

#include "workbook/CellValue.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace pairsheet::workbook {

// An error value as automation hands it out: this base plus the error code (#N/A is 0x800A07FA).
inline constexpr std::uint32_t kErrorValueBase = 0x800A07D0;

// The name a spreadsheet shows for an error value: "#NULL!", "#DIV/0!", "#VALUE!", "#REF!",
// "#NAME?", "#NUM!", "#N/A".
std::string_view errorName(CellErrorCode code);

// The same name in German, as a German spreadsheet application shows it: "#NULL!", "#DIV/0!",
// "#WERT!", "#BEZUG!", "#NAME?", "#ZAHL!", "#NV".
std::string_view germanErrorName(CellErrorCode code);

// The error value of a name as errorName gives it, or nothing for any other text.
std::optional<CellErrorCode> errorCodeNamed(std::string_view name);

// The error value of its number in the binary formats (0x00 #NULL! ... 0x2A #N/A), or nothing for
// a number without an error value.
std::optional<CellErrorCode> errorCodeNumbered(std::uint32_t number);

} // namespace pairsheet::workbook
