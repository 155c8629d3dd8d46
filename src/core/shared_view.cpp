#include "core/shared_view.h"

#include <sys/file.h>

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include "platform/byte_stream.h"
#include "platform/single_instance.h"

namespace {

constexpr int MemorySize = 4096;
/// The record has 200 bytes; the rest of them mean nothing.
constexpr int UsedRecordSize = 164;
/// How often a close request looks again whether the modal window it waits for has gone.
constexpr int ModalWaitMs = 100;

/// A popup menu runs an event loop of its own as a modal window does, though Qt does not count it as one.
bool ModalWindowOrMenuUp() {
    return QApplication::activeModalWidget() || QGuiApplication::modalWindow() || QApplication::activePopupWidget();
}

/// Holds the lock from a successful `Acquire` until it is destroyed.
class TViewLock {
public:
    /// Gives up after half a second: a stuck writer must not freeze the chart.
    bool Acquire() {
        constexpr int Attempts = 100;
        constexpr int PauseInMilliseconds = 5;
        if (!file_.open(QIODevice::ReadWrite)) return false;
        for (int attempt = 0; attempt < Attempts; ++attempt) {
            if (flock(file_.handle(), LOCK_EX | LOCK_NB) == 0) return true;
            QThread::msleep(PauseInMilliseconds);
        }
        return false;
    }

private:
    QFile file_{RuntimePath(SharedViewLockName)};
};

/// Creates the memory file when it is not there yet.
std::optional<QByteArray> ReadRecord() {
    TViewLock lock;
    QFile memory(RuntimePath(SharedViewMemoryName));
    if (!lock.Acquire() || !memory.open(QIODevice::ReadWrite)) return std::nullopt;
    if (memory.size() < MemorySize && !memory.resize(MemorySize)) return std::nullopt;
    const QByteArray record = memory.read(UsedRecordSize);
    return record.size() == UsedRecordSize ? std::optional(record) : std::nullopt;
}

TSharedViewRecord ParseRecord(const QByteArray& record) {
    constexpr int SensorLineFlagAt = 40;
    constexpr int TargetAt = 48;
    constexpr int TargetFlagAt = 88;
    constexpr int FootprintAt = 96;

    ByteReader in(record);
    const auto readLocation = [&in] { return TLatLong{in.F64(), in.F64()}; };
    TSharedViewRecord view;
    view.Sensor = readLocation();
    in.Seek(TargetAt);
    view.Target = readLocation();
    view.ShowsTarget = in.Seek(TargetFlagAt).U32() != 0;
    view.ShowsSensorLine = view.ShowsTarget && in.Seek(SensorLineFlagAt).U32() != 0;
    in.Seek(FootprintAt);
    std::ranges::generate(view.Footprint, readLocation);
    view.ShowsFootprint = in.U32() != 0;
    return view;
}

}  // namespace

TMapView::TMapView() = default;
TMapView::~TMapView() = default;

void TMapView::SetOnViewChanged(std::function<void()> handler) {
    onViewChanged_ = std::move(handler);
    UpdateChannel();
}

void TMapView::SetOnCloseRequest(std::function<void()> handler) {
    onCloseRequest_ = std::move(handler);
    UpdateChannel();
}

std::optional<TSharedViewRecord> TMapView::ReadChangedView() {
    const auto record = ReadRecord();
    if (!record || *record == lastRecord_) return std::nullopt;
    lastRecord_ = *record;
    return ParseRecord(lastRecord_);
}

void TMapView::UpdateChannel() {
    if (!onViewChanged_ && !onCloseRequest_) {
        channel_.reset();
        waiting_.clear();
    } else if (!channel_) {
        // A writer finds the memory file ready once the channel answers.
        ReadRecord();
        channel_ = std::make_unique<TRequestChannel>(SharedViewChannelName);
        QObject::connect(channel_.get(), &TRequestChannel::Received,
                         [this](int request) { Enqueue(static_cast<SharedViewRequest>(request)); });
        channel_->Listen();
    }
}

void TMapView::Enqueue(SharedViewRequest request, int delayMs) {
    if (waiting_.empty()) QTimer::singleShot(delayMs, channel_.get(), [this] { HandleWaiting(); });
    if (std::ranges::find(waiting_, request) == waiting_.end()) waiting_.push_back(request);
}

void TMapView::HandleWaiting() {
    const QPointer<QObject> channel = channel_.get();
    for (const SharedViewRequest request : std::exchange(waiting_, {})) {
        // A handler may replace itself, or destroy this object and the channel with it.
        if (!channel || QCoreApplication::closingDown() || (IsClosing && IsClosing())) return;
        if (request == SharedViewRequest::Close && ModalWindowOrMenuUp()) {
            // A modal window works on what closing frees, so the program closes once that window has gone.
            Enqueue(request, ModalWaitMs);
            continue;
        }
        if (const auto close = onCloseRequest_; close && request == SharedViewRequest::Close) close();
        if (!channel) return;
        if (const auto changed = onViewChanged_) changed();
    }
}
