/*
 * Carries a stop request from one thread to automation work on another. A thread-local pointer,
 * set and restored by scopes, tells calls which cancellation applies to them. The cancelled flag
 * and the table of servers share one mutex.
 */
#include "automation/Cancellation.h"

#include <algorithm>
#include <utility>

namespace pairsheet::automation {

namespace {

thread_local std::shared_ptr<Cancellation> currentCancellation;

} // namespace

OperationCancelled::OperationCancelled() : AutomationError(kException, "Abgebrochen") {}

void Cancellation::cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    // The lock stays held, so removeServer() waits and no server can go mid-loop. stopCall() must
    // not call back into this object: the mutex is not recursive.
    for (const auto& [key, server] : servers_)
        server->stopCall();
}

bool Cancellation::isCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

void Cancellation::endServers() {
    std::lock_guard lock(mutex_);
    for (const auto& [key, server] : servers_)
        server->end();
}

std::shared_ptr<Cancellation> Cancellation::current() {
    return currentCancellation;
}

std::uint64_t Cancellation::addServer(StoppableServer& server) {
    std::lock_guard lock(mutex_);
    servers_.emplace(nextKey_, &server);
    return nextKey_++;
}

void Cancellation::removeServer(std::uint64_t key) {
    std::lock_guard lock(mutex_);
    servers_.erase(key);
}

CancellationScope::CancellationScope(std::shared_ptr<Cancellation> cancellation)
    : previous_(std::exchange(currentCancellation, std::move(cancellation))) {}

CancellationScope::~CancellationScope() {
    // Restoring the outer scope's value lets scopes nest, if they end in reverse order on the same
    // thread.
    currentCancellation = std::move(previous_);
}

bool isQuitCall(std::string_view member, InvokeKind kind) {
    constexpr std::string_view quit = "quit";
    // Equal sizes keep std::equal from reading past quit.
    return kind != InvokeKind::PropertyPut && member.size() == quit.size() &&
           std::equal(member.begin(), member.end(), quit.begin(), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
           });
}

} // namespace pairsheet::automation
