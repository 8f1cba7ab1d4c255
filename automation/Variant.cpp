/*
 * Implements the conversions of late-bound values and the storage of two-dimensional arrays. A
 * conversion tries the held types it accepts and ends in one shared error for the rest. An array
 * starts as plain variants, as texts or as a sparse block, and its const readers choose the source
 * by which pointer is set. The changing accessors first call makeVariants(), which fills values_
 * and drops the other form for good, so reading through a non-const array can cost memory for
 * every element.
 */
#include "automation/Variant.h"

#include "automation/Dispatch.h"
#include "automation/SparseBlock.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace pairsheet::automation {

namespace {

[[noreturn]] void throwConversion(VariantType from, VariantType to) {
    throw AutomationError(kTypeMismatch, std::string("Variante des Typs (") +
                                             variantTypeName(from) + ") konnte nicht in Typ (" +
                                             variantTypeName(to) + ") konvertiert werden");
}

// Doubles convert to integers only when they hold a whole number in range; anything else would
// silently change the value.
template <typename Int> bool wholeNumberFits(double value) {
    // NaN and infinities fail first, 2.5 fails the comparison with its truncated value, and
    // 40000.0 passes for 32 bits but not for 16. The range must be checked before the cast, which
    // is undefined for a value that does not fit.
    return std::isfinite(value) && value == std::trunc(value) &&
           value >= static_cast<double>(std::numeric_limits<Int>::min()) &&
           value <= static_cast<double>(std::numeric_limits<Int>::max());
}

// Takes 64 bits so that the value is compared before it is narrowed.
template <typename Int> bool integerFits(std::int64_t value) {
    return value >= std::numeric_limits<Int>::min() && value <= std::numeric_limits<Int>::max();
}

} // namespace

Variant Variant::missing() {
    return Variant(ErrorValue{kParamNotFound});
}

// Other error codes, such as those of cell errors, do not count as missing.
bool Variant::isMissing() const {
    const auto* error = get<ErrorValue>();
    return error != nullptr && error->code == kParamNotFound;
}

// An Int32 of 40000 matches a type but not the range, so it falls through to the same error as a
// String would.
std::int16_t Variant::toInt16() const {
    if (const auto* v = get<std::int16_t>())
        return *v;
    if (const auto* v = get<std::int32_t>(); v && integerFits<std::int16_t>(*v))
        return static_cast<std::int16_t>(*v);
    if (const auto* v = get<double>(); v && wholeNumberFits<std::int16_t>(*v))
        return static_cast<std::int16_t>(*v);
    throwConversion(type(), VariantType::Int16);
}

std::int32_t Variant::toInt32() const {
    if (const auto* v = get<std::int16_t>())
        return *v;
    if (const auto* v = get<std::int32_t>())
        return *v;
    if (const auto* v = get<double>(); v && wholeNumberFits<std::int32_t>(*v))
        return static_cast<std::int32_t>(*v);
    throwConversion(type(), VariantType::Int32);
}

double Variant::toDouble() const {
    if (const auto* v = get<std::int16_t>())
        return *v;
    if (const auto* v = get<std::int32_t>())
        return *v;
    if (const auto* v = get<double>())
        return *v;
    // The fixed-point amount is scaled back: 12345 becomes 1.2345.
    if (const auto* v = get<Currency>())
        return static_cast<double>(v->scaled) / 10000.0;
    if (const auto* v = get<Date>())
        return v->serial;
    throwConversion(type(), VariantType::Double);
}

bool Variant::toBoolean() const {
    if (const auto* v = get<bool>())
        return *v;
    if (const auto* v = get<std::int16_t>())
        return *v != 0;
    if (const auto* v = get<std::int32_t>())
        return *v != 0;
    if (const auto* v = get<double>())
        return *v != 0.0;
    throwConversion(type(), VariantType::Boolean);
}

// Lends the string held in this variant, so the reference ends when the variant is changed or
// destroyed.
const std::string& Variant::toStringValue() const {
    if (const auto* v = get<std::string>())
        return *v;
    throwConversion(type(), VariantType::String);
}

const std::shared_ptr<DispatchObject>& Variant::toObject() const {
    const auto* v = get<std::shared_ptr<DispatchObject>>();
    // A null pointer counts as a failed conversion too, so a caller may use the result without a
    // check of its own.
    if (v == nullptr || *v == nullptr)
        throwConversion(type(), VariantType::Object);
    return *v;
}

const std::shared_ptr<VariantArray>& Variant::toArray() const {
    const auto* v = get<std::shared_ptr<VariantArray>>();
    if (v == nullptr || *v == nullptr)
        throwConversion(type(), VariantType::Array);
    return *v;
}

const char* variantTypeName(VariantType type) {
    switch (type) {
    case VariantType::Empty:
        return "Empty";
    case VariantType::Int16:
        return "Smallint";
    case VariantType::Int32:
        return "Integer";
    case VariantType::Double:
        return "Double";
    case VariantType::Currency:
        return "Currency";
    case VariantType::Date:
        return "Date";
    case VariantType::Boolean:
        return "Boolean";
    case VariantType::String:
        return "String";
    case VariantType::Error:
        return "Error";
    case VariantType::Object:
        return "Dispatch";
    case VariantType::Array:
        return "Array";
    }
    // Reached only by a number cast to the enum that names none of its constants.
    return "Unknown";
}

// Both factors are widened before multiplying; 70000 x 70000 would overflow 32 bits.
VariantArray::VariantArray(std::uint32_t rows, std::uint32_t columns)
    : rows_(rows), columns_(columns),
      values_(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns)) {}

// The sizes are read before the pointer is moved because rows_ and columns_ are declared ahead of
// texts_. values_ stays empty until makeVariants().
VariantArray::VariantArray(std::shared_ptr<const TextCells> texts)
    : rows_(texts->rows()), columns_(texts->columns()), texts_(std::move(texts)) {}

VariantArray::VariantArray(std::shared_ptr<const SparseBlock> sparse)
    : rows_(sparse->rows()), columns_(sparse->columns()), sparse_(std::move(sparse)) {}

// Turns [row, column] into the offset in row order: with 5 columns, [2, 3] is 1 * 5 + 2 = 7. The
// bounds check comes first, as row 0 would wrap around.
std::size_t VariantArray::index(std::uint32_t row, std::uint32_t column) const {
    if (row < 1 || row > rows_ || column < 1 || column > columns_)
        throw AutomationError(kInvalidArgument, "Ungültiges Argument");
    return static_cast<std::size_t>(row - 1) * columns_ + (column - 1);
}

// Returns a copy, since an element of a block of texts has no stored variant to refer to.
Variant VariantArray::at(std::uint32_t row, std::uint32_t column) const {
    const std::size_t i = index(row, column);
    if (sparse_)
        return sparse_->at(i);
    if (!texts_)
        return values_[i];
    if (const auto text = texts_->text(row, column))
        return std::string(*text);
    return {};
}

Variant& VariantArray::at(std::uint32_t row, std::uint32_t column) {
    // Checked before the conversion, so a position outside the bounds leaves the array in its
    // present form.
    const std::size_t i = index(row, column);
    makeVariants();
    return values_[i];
}

const Variant& VariantArray::element(std::uint32_t row, std::uint32_t column) const {
    const std::size_t i = index(row, column);
    if (texts_)
        throw std::logic_error("a block of texts has no variants to lend");
    // In a sparse block, a place without a value yields a reference to one shared Empty variant.
    return sparse_ ? sparse_->at(i) : values_[i];
}

std::optional<std::string_view> VariantArray::text(std::uint32_t row, std::uint32_t column) const {
    // Called only for its bounds check.
    index(row, column);
    if (!texts_)
        throw std::logic_error("a block of variants has no texts to lend");
    return texts_->text(row, column);
}

std::span<const Variant> VariantArray::values() const {
    if (texts_ || sparse_)
        throw std::logic_error("a block of texts or a sparse block has no variants to list");
    return values_;
}

std::span<Variant> VariantArray::values() {
    makeVariants();
    return values_;
}

// At most one of sparse_ and texts_ is set, and both are null afterwards, so a second call does
// nothing and keeps earlier references valid.
void VariantArray::makeVariants() {
    if (sparse_) {
        // Resizing makes every element Empty, so only the stored places need filling.
        values_.resize(static_cast<std::size_t>(rows_) * columns_);
        const auto places = sparse_->places();
        const auto values = sparse_->values();
        // The values are copied, not moved, because the block is const and may have other owners.
        for (std::size_t i = 0; i < places.size(); ++i)
            values_[places[i]] = values[i];
        sparse_.reset();
        return;
    }
    if (!texts_)
        return;
    values_.resize(static_cast<std::size_t>(rows_) * columns_);
    auto out = values_.begin();
    // Ending on the output rather than on the row count means a block with no columns is done at
    // once, however many rows it claims.
    for (std::uint32_t r = 1; out != values_.end(); ++r)
        for (std::uint32_t c = 1; c <= columns_; ++c)
            if (const auto text = texts_->text(r, c))
                *out++ = std::string(*text);
            else
                *out++ = Variant();
    // Dropped only after the last text is copied, since the views point into what it keeps alive.
    texts_.reset();
}

} // namespace pairsheet::automation
