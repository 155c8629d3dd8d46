/*
 * Shows the computer's and the receiver's clocks ten times a second and sets the former from the
 * latter. A time from a valid, unsimulated fix is kept with the tick count of its arrival, so
 * GpsTimeNow can carry it forward until the next one. The display and Apply both use that value,
 * and the setting itself goes through the replaceable SetSystemTime.
 */
#include "gps/ui/sync_time_dialog.h"

#include <QLabel>

#include <ctime>

#include "core/time/local_time.h"
#include "core/translate.h"
#include "gps/gps_receiver.h"
#include "platform/format.h"

using namespace std::chrono_literals;

namespace {

void SetRealClock(TDateTime utc) {
    const qint64 milliseconds = ToQDateTime(utc).toMSecsSinceEpoch();
    // Splits milliseconds into seconds and nanoseconds: 1500 gives 1 s and 500,000,000 ns.
    const timespec moment{milliseconds / 1000, milliseconds % 1000 * 1'000'000};
    if (clock_settime(CLOCK_REALTIME, &moment) == 0) return;
    // Reads errno, so it comes before any other call that could change it.
    const QString reason = qt_error_string();
    throw ECorvane(Format(
        Translate("SyncTime.Refused", "The clock was not set: %s.\nSetting it needs an administrator's privilege."),
        reason));
}

QString ClockText(TDateTime local) {
    const QDateTime moment = ToQDateTime(local);
    return QLocale().toString(moment.date(), QLocale::ShortFormat) + moment.time().toString(" hh:mm:ss");
}

}  // namespace

TSyncTimeDlg::TSyncTimeDlg(QWidget* parent, const TGpsReceiver& receiver)
    : TDialog(parent, "SyncTimeDlg", Translate("G06140", "Synchronize Time")),
      SetSystemTime(SetRealClock),
      system_(Make<QLabel>(this, "SysLabel")),
      gps_(Make<QLabel>(this, "GPSLabel")),
      difference_(Make<QLabel>(this, "DiffLabel")) {
    QFormLayout* form = AddForm();
    form->addRow(Translate("G06150", "System:"), system_);
    form->addRow(Translate("G06160", "GPS:"), gps_);
    form->addRow(Translate("G06170", "Difference:"), difference_);

    // Without a fix a receiver tells the time of its own clock, which may be years out.
    connect(&receiver, &TFixSource::OnTimeChanged, this, [this, &receiver] {
        if (!receiver.Fix().Valid || receiver.IsSimulating()) return;
        received_ = receiver.Fix().Time;
        receivedAt_ = Ticks();
    });
    ShowTimes();
    timer_.Start(100ms);
}

void TSyncTimeDlg::Apply() {
    const auto time = GpsTimeNow();
    if (!time)
        throw ECorvane(Translate("SyncTime.NoTime", "The clock was not set: the receiver has not told the time."));
    SetSystemTime(*time);
}

std::optional<TDateTime> TSyncTimeDlg::GpsTimeNow() const {
    // Times count in days; the initial 0 means that none has arrived.
    const bool hasDate = received_ > 1;
    if (!hasDate) return std::nullopt;
    // Elapsed seconds become a fraction of a day: 43,200 s add 0.5.
    return received_ + std::chrono::duration<double>(Ticks() - receivedAt_).count() / SecondsPerDay;
}

void TSyncTimeDlg::ShowTimes() {
    const auto time = GpsTimeNow();
    system_->setText(ClockText(NowLocal()));
    gps_->setText(time ? ClockText(UtcToLocalTime(*time)) : QString());
    // Positive when the computer's clock is ahead.
    difference_->setText(time ? FormatDuration(NowUtc() - *time) : QString());
}
