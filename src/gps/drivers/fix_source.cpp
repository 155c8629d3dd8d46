#include "gps/drivers/fix_source.h"

void TFixSource::Announce(TGpsFix fix, FixChanges changes) {
    static constexpr std::pair<FixChange, void (TFixSource::*)()> Signals[] = {
        {FixChange::Status, &TFixSource::OnStatusChanged},
        {FixChange::Time, &TFixSource::OnTimeChanged},
        {FixChange::MagneticVariation, &TFixSource::OnMagneticVariationChanged},
        {FixChange::Position, &TFixSource::OnLocationChanged},
    };

    fix.Valid = fix.Valid && IsValidLatLong(fix.Location);
    // A driver tells a differential fix by the flag, as the NMEA sentences do, or by the status alone, as a
    // receiver's own report may.
    const bool differential = fix.Differential || fix.Status == GpsFixStatus::Differential;
    fix.Differential = fix.Valid && fix.Differential;
    fix.Status = differential ? GpsFixStatus::Differential : GpsFixStatus::Fix;
    if (!fix.Valid) {
        fix.Status = GpsFixStatus::NoFix;
        fix.Location = fix_.Location;
        changes.setFlag(FixChange::Position, false);
    }
    for (double* value : {&fix.Speed, &fix.Course, &fix.Altitude, &fix.Time}) {
        if (!std::isfinite(*value)) *value = 0;
    }
    if (fix.Status != fix_.Status) changes |= FixChange::Status;
    fix_ = fix;

    emit OnChange(changes);
#pragma GCC unroll 4
    for (const auto& [change, signal] : Signals) {
        if (changes & change) emit(this->*signal)();
    }
}
