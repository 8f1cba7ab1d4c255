#include "workbook/CellError.h"

#include <array>
#include <utility>

namespace pairsheet::workbook {

namespace {

constexpr std::array<std::pair<CellErrorCode, std::string_view>, 7> kErrorNames = {{
    {CellErrorCode::Null, "#NULL!"},
    {CellErrorCode::Div0, "#DIV/0!"},
    {CellErrorCode::Value, "#VALUE!"},
    {CellErrorCode::Ref, "#REF!"},
    {CellErrorCode::Name, "#NAME?"},
    {CellErrorCode::Num, "#NUM!"},
    {CellErrorCode::NA, "#N/A"},
}};

} // namespace

std::string_view errorName(CellErrorCode code) {
    for (const auto& [known, name] : kErrorNames)
        if (known == code)
            return name;
    return "#N/A";
}

std::optional<CellErrorCode> errorCodeNamed(std::string_view name) {
    for (const auto& [code, known] : kErrorNames)
        if (known == name)
            return code;
    return std::nullopt;
}

std::optional<CellErrorCode> errorCodeNumbered(std::uint32_t number) {
    for (const auto& [code, name] : kErrorNames)
        if (static_cast<std::uint32_t>(code) == number)
            return code;
    return std::nullopt;
}

} // namespace pairsheet::workbook
