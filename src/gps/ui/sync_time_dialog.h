#pragma once

#include "core/ui/dialog.h"
#include "platform/clock.h"

class QLabel;
class TGpsReceiver;

/// Shows the computer's clock beside the receiver's, and on OK sets it.
class TSyncTimeDlg : public TDialog {
public:
    TSyncTimeDlg(QWidget* parent, const TGpsReceiver& receiver);

    /// Sets the system's clock to a UTC time, or throws.
    std::function<void(TDateTime utc)> SetSystemTime;

protected:
    void Apply() override;

private:
    /// The time last received plus what has passed since; nothing until one has arrived.
    std::optional<TDateTime> GpsTimeNow() const;
    void ShowTimes();

    TDateTime received_ = 0;
    std::chrono::milliseconds receivedAt_{};
    QLabel* system_;
    QLabel* gps_;
    QLabel* difference_;
    TClockTimer timer_{[this] { ShowTimes(); }};
};
