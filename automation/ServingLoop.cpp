#include "automation/RemoteServer.h"

#include "automation/CallProgress.h"
#include "automation/ServerPipe.h"
#include "automation/TerminationSignals.h"
#include "automation/WireCodec.h"

#include <chrono>
#include <csignal>
#include <new>
#include <optional>
#include <pthread.h>
#include <unistd.h>
#include <unordered_map>

// The server's side of the pipes: the loop that answers the program's calls, and the signals by
// which the program asks a call to stop.

namespace pairsheet::automation {

namespace {

using namespace pipe;

// Set by kStopCallSignal in a server process, cleared once a reply has been sent.
volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int) {
    stopRequested = 1;
}

// Whether serveOverPipes answers calls on this thread, and the signal mask it restores once a
// call that held the stop signals has sent its reply.
thread_local bool serving = false;
thread_local std::optional<sigset_t> maskBeforeHold;

} // namespace

bool callStopRequested() {
    return stopRequested != 0;
}

bool holdStopUntilReply() {
    if (serving && !maskBeforeHold) {
        sigset_t stopSignals;
        sigemptyset(&stopSignals);
        sigaddset(&stopSignals, kStopCallSignal);
        for (int signal : kTerminationSignals)
            sigaddset(&stopSignals, signal);
        pthread_sigmask(SIG_BLOCK, &stopSignals, &maskBeforeHold.emplace());
    }
    return callStopRequested();
}

int serveOverPipes(std::shared_ptr<DispatchObject> root, int inFd, int outFd) {
    ::signal(SIGPIPE, SIG_IGN);
    struct sigaction stop {};
    stop.sa_handler = requestStop;
    stop.sa_flags = SA_RESTART;
    sigemptyset(&stop.sa_mask);
    ::sigaction(kStopCallSignal, &stop, nullptr);
    // Under the address-space limit an allocation may fail anywhere, also where no exception
    // may pass; a distinct exit code lets the program name the cause.
    std::set_new_handler([] { ::_exit(kServerOutOfMemoryExit); });

    std::unordered_map<std::uint32_t, std::shared_ptr<DispatchObject>> objects{
        {wire::kRootHandle, std::move(root)}};
    std::uint32_t nextHandle = wire::kRootHandle + 1;
    const wire::HandleOf handleOf = [&](const std::shared_ptr<DispatchObject>& object) {
        while (nextHandle == wire::kRootHandle || nextHandle == wire::kNullHandle ||
               objects.contains(nextHandle))
            ++nextHandle;
        objects.emplace(nextHandle, object);
        return nextHandle++;
    };
    const wire::ObjectOf objectOf = [&](std::uint32_t handle) {
        const auto found = objects.find(handle);
        if (found == objects.end())
            throw wire::WireFormatError("unknown object handle");
        return found->second;
    };

    struct Serving {
        Serving() { serving = true; }
        ~Serving() { serving = false; }
    } const servingHere;
    std::string payload;
    const wire::ByteSink toProgram = [outFd](std::string_view bytes) {
        if (writeAll(outFd, bytes, std::nullopt) != Io::Done)
            throw StreamAbandoned();
    };
    // Progress goes out at most every tenth of a second; a program that has gone shows itself
    // when the reply is written.
    Clock::time_point lastProgress;
    const ProgressScope reporting([&](const CallProgress& progress) {
        const Clock::time_point now = Clock::now();
        if (now - lastProgress < std::chrono::milliseconds(100))
            return;
        lastProgress = now;
        std::string frame;
        wire::appendProgressFrame(frame, progress);
        writeAll(outFd, frame, std::nullopt);
    });
    for (;;) {
        Io io;
        try {
            io = readFrame(inFd, payload, std::nullopt);
        } catch (const wire::WireFormatError&) {
            return 1;
        }
        // Without a deadline the only other outcome is that the program has gone.
        if (io != Io::Done)
            return 0;

        wire::Reply reply;
        bool quit = false;
        try {
            wire::Request request = wire::decodeRequest(std::move(payload), objectOf);
            payload.clear();
            payload.shrink_to_fit();
            for (std::uint32_t handle : request.releasedHandles)
                if (handle != wire::kRootHandle)
                    objects.erase(handle);
            const auto target = objects.find(request.target);
            if (target == objects.end())
                throw AutomationError(kInvalidArgument, "Ungültiges Argument");
            // Copy: the call may release the object from the table.
            const std::shared_ptr<DispatchObject> object = target->second;
            reply.value = object->invoke(request.member, request.kind, request.args);
            quit = isQuit(request.target, request.member, request.kind);
        } catch (const AutomationError& error) {
            reply = {true, {}, error.code(), error.what()};
        } catch (const wire::WireFormatError&) {
            reply = {true, {}, kInvalidArgument, "Ungültige Anfrage an den Tabellenserver"};
        } catch (const std::exception& error) {
            reply = {true, {}, kException, error.what()};
        }

        // Nothing reaches the pipe before the whole reply is known to encode, so a value that
        // cannot travel still becomes an error reply.
        try {
            try {
                wire::streamReplyFrame(toProgram, wire::kStreamChunkBytes, reply, handleOf);
            } catch (const AutomationError& error) {
                wire::streamReplyFrame(toProgram, wire::kStreamChunkBytes,
                                       {true, {}, error.code(), error.what()}, handleOf);
            }
        } catch (const StreamAbandoned&) {
            return 1;
        }
        reply = {};
        // A stop or an end held back during the call arrives now; a stop concerns only the
        // call just answered.
        if (maskBeforeHold) {
            pthread_sigmask(SIG_SETMASK, &*maskBeforeHold, nullptr);
            maskBeforeHold.reset();
        }
        stopRequested = 0;
        if (quit)
            return 0;
    }
}

} // namespace pairsheet::automation
