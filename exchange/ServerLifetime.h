// No name here is fixed by the program's design; every one is ours to change.
#pragma once

#include <exception>
#include <functional>
#include <utility>

namespace pairsheet {

// The lifetime of the spreadsheet server that one load or save starts: it is told to quit on
// every path. quit() ends it on the normal path and lets the quit's own error through. Left on an
// error's way out without quit(), the guard quits the server itself and drops the quit's error:
// the work's error is the one the user must see, and a server that cannot even quit any more adds
// nothing to it.
class ServerLifetime {
public:
    // quitServer makes the calls that end the server and releases what the work holds of it.
    explicit ServerLifetime(std::function<void()> quitServer)
        : quitServer_(std::move(quitServer)) {}
    ~ServerLifetime() {
        if (!quitServer_)
            return;
        try {
            quitServer_();
        } catch (const std::exception&) {
        }
    }
    ServerLifetime(const ServerLifetime&) = delete;
    ServerLifetime& operator=(const ServerLifetime&) = delete;

    // Quits the server now. Throws what quitting throws; the server is not asked again.
    void quit() { std::exchange(quitServer_, nullptr)(); }

private:
    std::function<void()> quitServer_;
};

} // namespace pairsheet
