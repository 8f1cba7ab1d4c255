/*
 * Finds servers by ProgID and sends late-bound calls to their objects. Factories sit in one
 * process-wide table under a mutex; createObject() looks one up there and runs it while an
 * AutomationRuntime lives. The AutoObject calls for reading, storing and running members all pass
 * through invokeOn(), which rejects a missing object and stops cancelled work before the object
 * sees the call.
 */
#include "automation/Dispatch.h"

#include "automation/Cancellation.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

namespace pairsheet::automation {

namespace {

std::string userMessage(std::uint32_t code, const std::string& description) {
    std::string text = description;
    // "Datei fehlt. " becomes "Datei fehlt"; a description of nothing but blanks and dots ends up
    // empty and gets the code text below.
    while (!text.empty() && (text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    if (!text.empty())
        return text;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "OLE-Fehler %.8X", static_cast<unsigned>(code));
    return buffer;
}

// ProgIDs compare case-insensitively; they are plain ASCII.
std::string foldCase(std::string_view text) {
    std::string folded(text);
    std::transform(folded.begin(), folded.end(), folded.begin(), [](unsigned char c) {
        // Bytes outside A to Z stay as they are whatever the locale, so equal ProgIDs give equal
        // keys.
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return folded;
}

struct Registry {
    std::mutex mutex;
    std::map<std::string, ServerFactory> factories;
};

Registry& registry() {
    // Built on first use, so servers can be registered even during static initialisation.
    static Registry instance;
    return instance;
}

// A count rather than a flag: with two runtimes alive, ending one leaves automation initialised.
std::atomic<int> liveRuntimes{0};

Variant invokeOn(const std::shared_ptr<DispatchObject>& object, std::string_view member,
                 InvokeKind kind, std::span<const Variant> args) {
    if (object == nullptr)
        throw AutomationError(kInvalidArgument, "Kein Automatisierungsobjekt zugewiesen");
    // The flag is read once, before the call; a cancel that comes later does not stop it here but
    // reaches the server through stopCall().
    if (const auto cancellation = Cancellation::current();
        cancellation && cancellation->isCancelled() && !isQuitCall(member, kind))
        throw OperationCancelled();
    return object->invoke(member, kind, args);
}

} // namespace

AutomationError::AutomationError(std::uint32_t code, const std::string& description)
    : std::runtime_error(userMessage(code, description)), code_(code) {}

void registerServer(const std::string& progId, ServerFactory factory) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.factories[foldCase(progId)] = std::move(factory);
}

void unregisterServer(const std::string& progId) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.factories.erase(foldCase(progId));
}

std::shared_ptr<DispatchObject> createObject(const std::string& progId) {
    if (liveRuntimes.load() == 0)
        throw AutomationError(kNotInitialized, "Die Automatisierung wurde nicht initialisiert");
    if (const auto cancellation = Cancellation::current();
        cancellation && cancellation->isCancelled())
        throw OperationCancelled();
    ServerFactory factory;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        auto found = r.factories.find(foldCase(progId));
        // An empty factory counts as unregistered, since calling an empty std::function would
        // throw std::bad_function_call instead of an AutomationError.
        if (found == r.factories.end() || !found->second)
            throw AutomationError(kInvalidClassString, "Ungültige Klassenzeichenfolge");
        // The copy keeps the factory usable if another thread replaces or unregisters it once the
        // lock is gone.
        factory = found->second;
    }
    // The factory runs outside the lock: starting a server may take a while.
    auto object = factory();
    if (object == nullptr)
        throw AutomationError(kInvalidClassString, "Ungültige Klassenzeichenfolge");
    return object;
}

AutomationRuntime::AutomationRuntime() {
    ++liveRuntimes;
}

AutomationRuntime::~AutomationRuntime() {
    --liveRuntimes;
}

AutoObject::AutoObject(const Variant& value) : object_(value.toObject()) {}

Variant AutoObject::get(std::string_view member, std::initializer_list<Variant> args) const {
    // The span points into the caller's argument list without copying it, so it is valid for the
    // duration of this call and an object must not keep it.
    return invokeOn(object_, member, InvokeKind::PropertyGet,
                    std::span<const Variant>(args.begin(), args.size()));
}

AutoObject AutoObject::getObject(std::string_view member,
                                 std::initializer_list<Variant> args) const {
    return AutoObject(get(member, args));
}

void AutoObject::put(std::string_view member, const Variant& value,
                     std::initializer_list<Variant> args) const {
    // The value goes behind the indexes, where PropertyPut expects it: put("Item", v, {2, 3})
    // sends 2, 3, v.
    std::vector<Variant> all(args);
    all.push_back(value);
    invokeOn(object_, member, InvokeKind::PropertyPut, all);
}

Variant AutoObject::call(std::string_view member, std::initializer_list<Variant> args) const {
    return invokeOn(object_, member, InvokeKind::Method,
                    std::span<const Variant>(args.begin(), args.size()));
}

AutoObject AutoObject::item(const Variant& index) const {
    return getObject("Item", {index});
}

AutoObject AutoObject::item(const Variant& row, const Variant& column) const {
    return getObject("Item", {row, column});
}

} // namespace pairsheet::automation
