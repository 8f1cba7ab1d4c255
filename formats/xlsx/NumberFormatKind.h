#pragma once

#include "CellValue.h"

#include <cstdint>
#include <string_view>

namespace pairsheet::format_xlsx {

// What a number shown in a number format is: CellKind::Date for date and time formats,
// CellKind::Currency for formats with a currency symbol, CellKind::Number otherwise.

// For a format code as stored in the styles part ("dd.mm.yyyy", "#,##0.00 [$€-407]"): a date
// when d, m, y, h or s appear outside quotes, escapes and brackets (or an elapsed-time bracket
// such as [h]), else currency when a currency symbol appears anywhere, or a [$symbol-locale] tag.
workbook::CellKind classifyFormatCode(std::string_view code);

// For a built-in format id that the styles part does not define itself.
workbook::CellKind classifyBuiltinFormat(std::uint32_t id);

} // namespace pairsheet::format_xlsx
