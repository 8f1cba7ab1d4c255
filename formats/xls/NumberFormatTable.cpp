#include "NumberFormatTable.h"

#include <array>

namespace pairsheet::format_xls {

using workbook::CellKind;

namespace {

bool isElapsedTimeBracket(std::string_view inside) {
    if (inside.empty())
        return false;
    for (char c : inside) {
        const char lower = static_cast<char>(c | 0x20);
        if (lower != 'h' && lower != 'm' && lower != 's')
            return false;
    }
    return true;
}

// A [$sym-locale] tag shows a currency symbol when sym is not empty.
bool isCurrencyTag(std::string_view inside) {
    if (inside.size() < 2 || inside[0] != '$')
        return false;
    const std::size_t dash = inside.find('-');
    const std::size_t symbolLength = (dash == std::string_view::npos ? inside.size() : dash) - 1;
    return symbolLength > 0;
}

constexpr std::array<std::string_view, 9> kCurrencySymbols = {"$",
                                                              "\xE2\x82\xAC" /* € */,
                                                              "\xC2\xA3" /* £ */,
                                                              "\xC2\xA5" /* ¥ */,
                                                              "\xC2\xA4" /* ¤ */,
                                                              "\xE2\x82\xA9" /* ₩ */,
                                                              "\xE2\x82\xB9" /* ₹ */,
                                                              "\xE2\x82\xBD" /* ₽ */,
                                                              "\xE2\x82\xA3" /* ₣ */};

bool currencySymbolAt(std::string_view code, std::size_t at) {
    for (std::string_view symbol : kCurrencySymbols)
        if (code.substr(at, symbol.size()) == symbol)
            return true;
    return false;
}

std::size_t utf8Length(std::string_view code, std::size_t at) {
    const auto lead = static_cast<unsigned char>(code[at]);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return std::min(length, code.size() - at);
}

} // namespace

void NumberFormatTable::addFormat(std::uint16_t id, std::string code) {
    formats_[id] = std::move(code);
    resolved_ = false;
}

void NumberFormatTable::addXf(std::uint16_t formatId) {
    xfFormats_.push_back(formatId);
    resolved_ = false;
}

CellKind NumberFormatTable::kindOfXf(std::uint16_t xfIndex) {
    if (!resolved_) {
        xfKinds_.clear();
        xfKinds_.reserve(xfFormats_.size());
        for (std::uint16_t id : xfFormats_)
            xfKinds_.push_back(kindOfFormat(id));
        resolved_ = true;
    }
    return xfIndex < xfKinds_.size() ? xfKinds_[xfIndex] : CellKind::Number;
}

CellKind NumberFormatTable::kindOfFormat(std::uint16_t id) const {
    // A FORMAT record decides for its id, also for a built-in one: writers reuse the ids of
    // locale-specific built-in formats for formats of their own.
    const auto found = formats_.find(id);
    return found == formats_.end() ? kindOfBuiltin(id) : kindOfCode(found->second);
}

CellKind NumberFormatTable::kindOfBuiltin(std::uint16_t id) {
    if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47) || (id >= 27 && id <= 36) ||
        (id >= 50 && id <= 58))
        return CellKind::Date;
    if ((id >= 5 && id <= 8) || id == 42 || id == 44)
        return CellKind::Currency;
    return CellKind::Number;
}

CellKind NumberFormatTable::kindOfCode(std::string_view code) {
    bool date = false;
    bool currency = false;
    std::size_t i = 0;
    while (i < code.size()) {
        const char c = code[i];
        if (c == '"') {
            const std::size_t end = code.find('"', i + 1);
            const std::size_t stop = end == std::string_view::npos ? code.size() : end;
            for (std::size_t k = i + 1; k < stop; ++k)
                currency = currency || currencySymbolAt(code, k);
            i = stop + 1;
        } else if (c == '[') {
            const std::size_t end = code.find(']', i + 1);
            const std::size_t stop = end == std::string_view::npos ? code.size() : end;
            const std::string_view inside = code.substr(i + 1, stop - i - 1);
            date = date || isElapsedTimeBracket(inside);
            currency = currency || isCurrencyTag(inside);
            i = stop + 1;
        } else if (c == '\\') {
            // An escaped literal: a currency sign shown this way still marks the amount.
            if (i + 1 < code.size()) {
                currency = currency || currencySymbolAt(code, i + 1);
                i += 1 + utf8Length(code, i + 1);
            } else {
                ++i;
            }
        } else if (c == '_' || c == '*') {
            // Padding and fill characters are never shown as symbols.
            i += 1 + (i + 1 < code.size() ? utf8Length(code, i + 1) : 0);
        } else {
            const char lower = static_cast<char>(c | 0x20);
            if (lower == 'd' || lower == 'm' || lower == 'y' || lower == 'h' || lower == 's')
                date = true;
            else if (currencySymbolAt(code, i))
                currency = true;
            i += utf8Length(code, i);
        }
    }
    if (date)
        return CellKind::Date;
    return currency ? CellKind::Currency : CellKind::Number;
}

} // namespace pairsheet::format_xls
