#pragma once

#include "automation/Variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pairsheet::automation {

// A failed automation call. what() is the text the user sees: the server's own description
// with trailing blanks and dots removed, or "OLE-Fehler XXXXXXXX" when a code has no text.
class AutomationError : public std::runtime_error {
public:
    AutomationError(std::uint32_t code, const std::string& description);
    std::uint32_t code() const { return code_; }

private:
    std::uint32_t code_;
};

// Well-known failure codes.
inline constexpr std::uint32_t kUnknownName = 0x80020006; // member not found
inline constexpr std::uint32_t kBadParamCount = 0x8002000E;
inline constexpr std::uint32_t kTypeMismatch = 0x80020005;
inline constexpr std::uint32_t kBadIndex = 0x8002000B;        // no item of that name or number
inline constexpr std::uint32_t kParamNotFound = 0x80020004;   // the omitted-argument marker
inline constexpr std::uint32_t kException = 0x80020009;       // the server raised an error
inline constexpr std::uint32_t kInvalidArgument = 0x80070057; // "Ungültiges Argument"
inline constexpr std::uint32_t kInvalidClassString = 0x800401F3;
inline constexpr std::uint32_t kNotInitialized = 0x800401F0;
inline constexpr std::uint32_t kServerDied = 0x800706BE;        // the server process failed
inline constexpr std::uint32_t kServerOutOfMemory = 0x8007000E; // the server's memory ran out
inline constexpr std::uint32_t kServerTimedOut = 0x800705B4;    // the server ran out of time
inline constexpr std::uint32_t kServerExecFailure = 0x80080005; // the server could not be started

enum class InvokeKind { PropertyGet, PropertyPut, Method };

// An object that answers late-bound calls by member name. Member names compare case-insensitively.
// For PropertyPut the value to store is the last argument. Unknown members, wrong argument counts
// or types throw AutomationError; an implementation never crashes on bad calls.
class DispatchObject {
public:
    virtual ~DispatchObject() = default;
    virtual Variant invoke(std::string_view member, InvokeKind kind,
                           std::span<const Variant> args) = 0;
};

// Creates server objects by ProgID, e.g. "Excel.Application".
using ServerFactory = std::function<std::shared_ptr<DispatchObject>()>;

// Registers (or replaces) the server behind a ProgID for the whole process.
void registerServer(const std::string& progId, ServerFactory factory);
void unregisterServer(const std::string& progId);

// Creates an object from a ProgID. Throws AutomationError when the runtime is not initialised,
// or when no server is registered under the ProgID.
std::shared_ptr<DispatchObject> createObject(const std::string& progId);

// Initialises the automation runtime for the main thread while it lives; creating objects before
// that is an error. Start-up holds one for the lifetime of the program.
class AutomationRuntime {
public:
    AutomationRuntime();
    ~AutomationRuntime();
    AutomationRuntime(const AutomationRuntime&) = delete;
    AutomationRuntime& operator=(const AutomationRuntime&) = delete;
};

// A late-bound handle on a DispatchObject, for call sites that read like the automation calls
// they make: app.get("Workbooks").call("Open", {fileName}).
class AutoObject {
public:
    AutoObject() = default;
    explicit AutoObject(std::shared_ptr<DispatchObject> object) : object_(std::move(object)) {}
    explicit AutoObject(const Variant& value); // throws unless value holds an object

    Variant get(std::string_view member, std::initializer_list<Variant> args = {}) const;
    AutoObject getObject(std::string_view member, std::initializer_list<Variant> args = {}) const;
    void put(std::string_view member, const Variant& value,
             std::initializer_list<Variant> args = {}) const;
    Variant call(std::string_view member, std::initializer_list<Variant> args = {}) const;
    // The default member: Item with one or two indexes.
    AutoObject item(const Variant& index) const;
    AutoObject item(const Variant& row, const Variant& column) const;

    explicit operator bool() const { return object_ != nullptr; }
    void release() { object_.reset(); }
    const std::shared_ptr<DispatchObject>& object() const { return object_; }

private:
    std::shared_ptr<DispatchObject> object_;
};

} // namespace pairsheet::automation
