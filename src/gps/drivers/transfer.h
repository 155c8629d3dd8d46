#pragma once

#include <QObject>

enum class TransferState { Idle, Running, Done, Cancelled, Failed };

/// The progress of a driver's upload or download, which goes on as bytes arrive and timers fire.
class TGpsTransfer : public QObject {
    Q_OBJECT
public:
    /// Starts at 0 of 100, with the counter shown.
    void Begin(const QString& statusText = {});
    /// Forgets how the last one ended.
    void Reset() { state_ = TransferState::Idle; }
    // Each of these three does nothing unless it is running.
    void Finish() { End(TransferState::Done); }
    void Cancel() { End(TransferState::Cancelled); }
    void Fail(const QString& reason);

    TransferState State() const { return state_; }
    bool IsRunning() const { return state_ == TransferState::Running; }

    /// After a failure, its reason.
    const QString& StatusText() const { return statusText_; }
    void SetStatusText(const QString& text);
    /// 0 when the number of records is not known.
    int GetMaximum() const { return maximum_; }
    void SetMaximum(int maximum);
    int GetProgress() const { return progress_; }
    void SetProgress(int progress);
    bool IsCounterShown() const { return counterShown_; }
    void HideCounter();

signals:
    void OnChange();
    /// However it ended. The driver tidies up here.
    void OnEnd(TransferState state);

private:
    void End(TransferState state);

    TransferState state_ = TransferState::Idle;
    QString statusText_;
    int maximum_ = 0;
    int progress_ = 0;
    bool counterShown_ = true;
};
