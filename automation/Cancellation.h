#pragma once

#include "automation/Dispatch.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace pairsheet::automation {

// What an automation call throws instead of running once its work has been cancelled.
class OperationCancelled : public AutomationError {
public:
    OperationCancelled();
};

// A server process as a Cancellation sees it.
class StoppableServer {
public:
    virtual ~StoppableServer() = default;
    // Asks the server to give up the call it is working on, where it can do so without harm.
    virtual void stopCall() = 0;
    // Ends the server process.
    virtual void end() = 0;
};

// Lets one thread stop the automation work another thread is doing. While a CancellationScope
// holds it on the working thread, every createObject and every call made there (except `Quit`,
// so that servers can still be told to end) throws OperationCancelled once cancel() has been
// called, the servers started there are asked to stop the call they are working on, and they
// can be ended with endServers(). All members are safe from any thread.
class Cancellation {
public:
    void cancel();
    bool isCancelled() const;

    // Ends every server process started under this cancellation that is still running. A call
    // waiting for such a server then fails.
    void endServers();

    // The cancellation of the calling thread's current scope; nullptr outside every scope.
    static std::shared_ptr<Cancellation> current();

    // For server factories: the server is stopped and ended with the work until it is removed
    // again under the returned key.
    std::uint64_t addServer(StoppableServer& server);
    void removeServer(std::uint64_t key);

private:
    mutable std::mutex mutex_;
    bool cancelled_ = false;
    std::uint64_t nextKey_ = 0;
    std::map<std::uint64_t, StoppableServer*> servers_;
};

// Makes a cancellation the calling thread's current one while it lives.
class CancellationScope {
public:
    explicit CancellationScope(std::shared_ptr<Cancellation> cancellation);
    ~CancellationScope();
    CancellationScope(const CancellationScope&) = delete;
    CancellationScope& operator=(const CancellationScope&) = delete;

private:
    std::shared_ptr<Cancellation> previous_;
};

// Whether a call asks an object to end its server: `Quit`, as a method or a property read.
bool isQuitCall(std::string_view member, InvokeKind kind);

} // namespace pairsheet::automation
