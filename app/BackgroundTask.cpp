#include "app/BackgroundTask.h"

#include "automation/CallProgress.h"
#include "automation/Cancellation.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScopeGuard>

#include <atomic>
#include <thread>

namespace pairsheet {

namespace {

constexpr std::chrono::milliseconds kSlowAfter{500};
// How long a cancelled run may take to stop by itself before its servers are ended.
constexpr std::chrono::seconds kServersEndAfter{1};

bool isInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

} // namespace

BackgroundTask::BackgroundTask(QObject* parent) : QObject(parent) {
    slowTimer_.setSingleShot(true);
    slowTimer_.setInterval(kSlowAfter);
    connect(&slowTimer_, &QTimer::timeout, this, &BackgroundTask::slow);
    endServersTimer_.setSingleShot(true);
    endServersTimer_.setInterval(kServersEndAfter);
    connect(&endServersTimer_, &QTimer::timeout, this, [this] { cancellation_->endServers(); });
}

BackgroundTask::~BackgroundTask() = default;

void BackgroundTask::runOnWorker(const std::function<void()>& work) {
    cancellation_ = std::make_shared<automation::Cancellation>();
    running_ = true;
    QCoreApplication::instance()->installEventFilter(this);
    const auto stopWatching = qScopeGuard([this] {
        QCoreApplication::instance()->removeEventFilter(this);
        slowTimer_.stop();
        endServersTimer_.stop();
        running_ = false;
    });

    QEventLoop loop;
    std::atomic<bool> done = false;
    std::exception_ptr failure;
    const std::uint64_t run = ++runs_;
    // A delivery of the previous run may still wait in the queue when its work ended before the
    // loop below ran; it would take this run's first report for its own and drop it.
    progressPosted_ = false;
    std::thread worker([&, cancellation = cancellation_] {
        {
            automation::CancellationScope scope(cancellation);
            // Only the latest progress matters; one delivery at a time is on its way. A delivery
            // that arrives once its run has ended is dropped: it would show in the next run.
            const automation::ProgressScope reporting(
                [this, run](const automation::CallProgress& p) {
                    latestProgress_ = (std::uint64_t{p.done} << 32) | p.total;
                    if (!progressPosted_.exchange(true))
                        QMetaObject::invokeMethod(
                            this,
                            [this, run] {
                                progressPosted_ = false;
                                if (run != runs_ || !running_)
                                    return;
                                const std::uint64_t latest = latestProgress_;
                                emit progressed(static_cast<std::uint32_t>(latest >> 32),
                                                static_cast<std::uint32_t>(latest));
                            },
                            Qt::QueuedConnection);
                });
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
        }
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    slowTimer_.start();
    emit started();
    while (!done)
        loop.exec();
    worker.join();

    if (failure && cancellation_->isCancelled())
        throw WorkCancelled();
    if (failure)
        std::rethrow_exception(failure);
}

void BackgroundTask::stopIfCancelled() {
    if (const auto cancellation = automation::Cancellation::current();
        cancellation && cancellation->isCancelled())
        throw WorkCancelled();
}

bool BackgroundTask::wasCancelled() const {
    return cancellation_ && cancellation_->isCancelled();
}

void BackgroundTask::cancel() {
    if (!running_ || cancellation_->isCancelled())
        return;
    cancellation_->cancel();
    endServersTimer_.start();
}

bool BackgroundTask::eventFilter(QObject* watched, QEvent* event) {
    // Windows pass their input on to widgets; it is dropped there, where the target is known.
    if (!watched->isWidgetType() || !isInput(event->type()) || watched == passThrough_)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        cancel();
    return true;
}

} // namespace pairsheet
