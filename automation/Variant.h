#pragma once

#include "LargeBlockAllocator.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace pairsheet::automation {

class DispatchObject;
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

// A two-dimensional array of variants indexed [row, column], both from 1.
class VariantArray {
public:
    VariantArray(std::uint32_t rows, std::uint32_t columns);
    std::uint32_t rows() const { return rows_; }
    std::uint32_t columns() const { return columns_; }
    // Throws AutomationError("Ungültiges Argument") outside the bounds.
    const Variant& at(std::uint32_t row, std::uint32_t column) const;
    Variant& at(std::uint32_t row, std::uint32_t column);
    // All elements row by row: [1,1], [1,2], ... [1,columns], [2,1], ...
    std::span<const Variant> values() const { return values_; }
    std::span<Variant> values() { return values_; }

private:
    std::uint32_t rows_;
    std::uint32_t columns_;
    std::vector<Variant, LargeBlockAllocator<Variant>> values_;
};

} // namespace pairsheet::automation
