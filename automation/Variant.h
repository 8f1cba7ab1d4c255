#pragma once

#include "automation/LargeBlockAllocator.h"
#include "automation/TextCells.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pairsheet::automation {

class DispatchObject;
class SparseBlock;
class VariantArray;

// Fixed-point money value: the amount times 10,000, as automation servers hand out currency.
struct Currency {
    std::int64_t scaled = 0;
    bool operator==(const Currency&) const = default;
};
// A point in time as a serial day number counted from 1899-12-30; the fraction is the time of day.
struct Date {
    double serial = 0.0;
    bool operator==(const Date&) const = default;
};
// An error value: a cell error such as #N/A, or the marker of an omitted optional argument.
struct ErrorValue {
    std::uint32_t code = 0;
    bool operator==(const ErrorValue&) const = default;
};

enum class VariantType {
    Empty,
    Int16,
    Int32,
    Double,
    Currency,
    Date,
    Boolean,
    String,
    Error,
    Object,
    Array
};

// A late-bound value: what travels between the program and an automation server.
class Variant {
public:
    Variant() = default;
    Variant(std::int16_t v) : value_(v) {}
    Variant(std::int32_t v) : value_(v) {}
    Variant(double v) : value_(v) {}
    Variant(Currency v) : value_(v) {}
    Variant(Date v) : value_(v) {}
    Variant(bool v) : value_(v) {}
    Variant(std::string v) : value_(std::move(v)) {}
    Variant(const char* v) : value_(std::string(v)) {}
    Variant(ErrorValue v) : value_(v) {}
    Variant(std::shared_ptr<DispatchObject> v) : value_(std::move(v)) {}
    Variant(std::shared_ptr<VariantArray> v) : value_(std::move(v)) {}

    // The value that stands for an omitted optional argument.
    static Variant missing();
    bool isMissing() const;

    VariantType type() const { return static_cast<VariantType>(value_.index()); }
    // Typed access; the wrong type throws AutomationError with the conversion message.
    std::int16_t toInt16() const;
    std::int32_t toInt32() const; // from Int16, Int32, and Double holding an integer
    double toDouble() const;
    bool toBoolean() const;
    const std::string& toStringValue() const; // only for String
    const std::shared_ptr<DispatchObject>& toObject() const;
    const std::shared_ptr<VariantArray>& toArray() const;

    template <typename T> const T* get() const { return std::get_if<T>(&value_); }

    bool operator==(const Variant&) const = default;

private:
    std::variant<std::monostate, std::int16_t, std::int32_t, double, Currency, Date, bool,
                 std::string, ErrorValue, std::shared_ptr<DispatchObject>,
                 std::shared_ptr<VariantArray>>
        value_;
};

// The type name used in conversion messages: "Empty", "Smallint", "Integer", "Double",
// "Currency", "Date", "Boolean", "String", "Error", "Dispatch", "Array".
const char* variantTypeName(VariantType type);

// A two-dimensional array of variants indexed [row, column], both from 1. A block whose elements
// are all texts or empty may instead be kept as TextCells, in the form its owner already has
// (a grid, the compact form it travelled in); its elements become variants only when asked for.
// A block with few values among many Empty elements may be kept as a SparseBlock, whose Empty
// elements take no memory.
class VariantArray {
public:
    // A block of rows x columns Empty variants.
    VariantArray(std::uint32_t rows, std::uint32_t columns);
    // A block of texts and empty elements that stays in the form of cells.
    explicit VariantArray(std::shared_ptr<const TextCells> texts);
    // A block of variants that keeps only its non-empty elements.
    explicit VariantArray(std::shared_ptr<const SparseBlock> sparse);

    std::uint32_t rows() const { return rows_; }
    std::uint32_t columns() const { return columns_; }
    // The cells of a block of texts; nullptr for a block of variants.
    const TextCells* texts() const { return texts_.get(); }
    // The non-empty elements of a sparse block; nullptr for any other block.
    const SparseBlock* sparse() const { return sparse_.get(); }

    // Both throw AutomationError("Ungültiges Argument") outside the bounds. The second is for
    // changing elements: on a block of texts it first turns the whole block into variants, so
    // read through a const block.
    Variant at(std::uint32_t row, std::uint32_t column) const;
    Variant& at(std::uint32_t row, std::uint32_t column);
    // For a block of variants, sparse or not, the element without a copy. Throws
    // AutomationError("Ungültiges Argument") outside the bounds, and std::logic_error for a
    // block of texts.
    const Variant& element(std::uint32_t row, std::uint32_t column) const;
    // For a block of texts, the element's text without a copy: the text, or no value for an
    // Empty element. Throws AutomationError("Ungültiges Argument") outside the bounds, and
    // std::logic_error for a block of variants.
    std::optional<std::string_view> text(std::uint32_t row, std::uint32_t column) const;
    // All elements row by row: [1,1], [1,2], ... [1,columns], [2,1], ... For a block of texts or
    // a sparse block, the const form throws std::logic_error and the other turns the block into
    // variants.
    std::span<const Variant> values() const;
    std::span<Variant> values();

private:
    std::size_t index(std::uint32_t row, std::uint32_t column) const;
    void makeVariants();

    std::uint32_t rows_;
    std::uint32_t columns_;
    std::vector<Variant, LargeBlockAllocator<Variant>> values_;
    std::shared_ptr<const TextCells> texts_;
    std::shared_ptr<const SparseBlock> sparse_;
};

} // namespace pairsheet::automation
