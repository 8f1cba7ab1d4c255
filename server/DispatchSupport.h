#pragma once

#include "automation/Dispatch.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pairsheet::server {

// Member names and workbook names compare without regard to case: ASCII letters and the German
// umlauts fold to lower case, everything else compares byte for byte.
std::string foldCase(std::string_view text);
bool sameName(std::string_view a, std::string_view b);

// The arguments of one late-bound call, with trailing omitted arguments dropped so that
// SpecialCells(11) and SpecialCells(11, <omitted>) read the same.
class CallArgs {
public:
    CallArgs(std::string_view member, std::span<const automation::Variant> args);

    std::size_t size() const { return args_.size(); }
    const automation::Variant& operator[](std::size_t i) const { return args_[i]; }
    // The arguments, to pass on to a member of another object.
    std::span<const automation::Variant> all() const { return args_; }
    // Throws the server's "wrong number of arguments" error unless min <= size() <= max.
    void expect(std::size_t min, std::size_t max) const;
    // A whole number from the argument (Smallint, Integer or an integral Double).
    std::int32_t integer(std::size_t i) const;

private:
    std::string member_;
    std::span<const automation::Variant> args_;
};

// The errors every object raises: unknown member, a property written that cannot be, and a
// refusal with the server's own description.
[[noreturn]] void throwUnknownMember(std::string_view member);
[[noreturn]] void throwRefusal(const std::string& description);

} // namespace pairsheet::server
