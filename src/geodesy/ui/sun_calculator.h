#pragma once

#include <optional>

#include "core/types.h"
#include "core/ui/dialog.h"

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QSpinBox;
class TLocationEdit;
struct TGpsFix;
struct TSunEvent;

/// Sunrise and sunset for a place and a date.
class TfrmSRCalc : public TToolWindow {
    Q_OBJECT
public:
    /// With `liveGps` the place follows the receiver until the user says otherwise.
    TfrmSRCalc(bool liveGps, QWidget* parent);

    /// The place for an edition without live GPS, and for one whose receiver has no fix yet.
    void SetLocation(const TLatLong& location);

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct TEventFields {
        QLineEdit* Time = nullptr;
        QLineEdit* Azimuth = nullptr;

        void Show(const std::optional<TSunEvent>& event) const;
    };

    /// In the location frame, whether or not its grid can show it.
    void ShowPlace(const TLatLong& place);
    QGroupBox* MakeLocationGroup();
    QGroupBox* MakeDateGroup();
    QGroupBox* MakeResultGroup();
    void TakeFix(const TGpsFix& fix);
    /// "Use GPS" is chosen and no fix has come yet.
    bool WaitsForFix() const;
    void ApplyGpsChoice();
    void ApplyZoneChoice();
    double ZoneHours() const;
    void Recompute();

    bool liveGps_;
    bool shown_ = false;
    std::optional<TLatLong> fixPosition_;
    /// Stands in for the fix until one comes.
    std::optional<TLatLong> mapCentre_;
    TLocationEdit* locationEdit_ = nullptr;
    QCheckBox* useGps_ = nullptr;
    QDateEdit* dateEdit_ = nullptr;
    QSpinBox* biasHours_ = nullptr;
    QSpinBox* biasMinutes_ = nullptr;
    QCheckBox* useSystemZone_ = nullptr;
    TEventFields sunrise_;
    TEventFields sunset_;
    QLineEdit* conditions_ = nullptr;
};
