// No name here is fixed by the program's design; every one is ours to change.
#pragma once

#include <QObject>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace pairsheet {

namespace automation {
class Cancellation;
}

// What BackgroundTask::run throws when the user cancelled the work.
class WorkCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "Abgebrochen"; }
};

// Runs one piece of work at a time on a worker thread while the calling GUI thread keeps its
// event loop going, so the windows repaint. Meanwhile no input reaches any widget (it is dropped,
// not queued), except Escape, which cancels, and the widget given to letThrough().
//
// Cancelling makes the work's next automation call throw, asks its servers to give up the call
// they are busy with and, if the work has not ended a second later, ends them.
class BackgroundTask : public QObject {
    Q_OBJECT

public:
    explicit BackgroundTask(QObject* parent = nullptr);
    ~BackgroundTask() override;

    // Returns what work returns, or throws what it throws; when cancel() was called before the
    // work ended and it throws, WorkCancelled instead. Work that finished in spite of a cancel
    // still returns (a file already saved stays saved); work whose result can be dropped calls
    // stopIfCancelled() as its last step. Must not be called while a run is going on.
    template <typename Work> std::invoke_result_t<Work> run(Work work) {
        std::optional<std::invoke_result_t<Work>> result;
        runOnWorker([&] { result.emplace(work()); });
        return std::move(*result);
    }

    // On the worker: throws WorkCancelled once the running work has been cancelled.
    static void stopIfCancelled();

    bool isRunning() const { return running_; }
    // Whether cancel() was called during the latest run, also when its work finished all the same.
    bool wasCancelled() const;
    // Asks the running work to stop; does nothing when none runs.
    void cancel();
    // A widget whose input still passes while work runs: the cancel control.
    void letThrough(QObject* widget) { passThrough_ = widget; }

signals:
    // The work has started on the worker thread.
    void started();
    // The work is still running half a second after it started.
    void slow();
    // How far the work has come, as it reports it: done of total rows, total 0 when not known.
    void progressed(std::uint32_t done, std::uint32_t total);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runOnWorker(const std::function<void()>& work);

    bool running_ = false;
    // The number of the latest run, counted on the GUI thread.
    std::uint64_t runs_ = 0;
    std::shared_ptr<automation::Cancellation> cancellation_;
    QObject* passThrough_ = nullptr;
    // The latest progress of the worker (done in the high half), and whether it is on its way.
    std::atomic<std::uint64_t> latestProgress_ = 0;
    std::atomic<bool> progressPosted_ = false;
    QTimer slowTimer_;
    QTimer endServersTimer_;
};

} // namespace pairsheet
