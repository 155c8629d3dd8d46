#pragma once

#include "core/ui/dialog.h"
#include "maplibrary/map_library.h"

class QTreeWidget;

/// Picks one of a few maps of the library.
class TMapSelectDlg : public TDialog {
    Q_OBJECT
public:
    /// `scaleOf` gives the scale shown for a map, where it differs from the record's own.
    TMapSelectDlg(QWidget* parent, const TMapLibrary& library, const std::vector<TCvnMapInfo*>& maps,
                  const std::function<int(const TCvnMapInfo&)>& scaleOf = {});

    /// Null when none is selected.
    std::shared_ptr<TCvnMapInfo> ChosenMap() const;

protected:
    void Apply() override;

private:
    QTreeWidget* list_;
};

inline const TSetting<bool> CheckDatumDeltaF{"Error Checking", "Datum DeltaF", true};

/// Offers the maps whose datum looks mistyped to the calibration program, for as long as there are any and the user
/// agrees. Does nothing when that program is not installed.
void EditMapCalibration(QWidget* parent, TMapLibrary& library);

/// The calibration program, in the installation folder or else in the utilities folder; none when it is not installed.
std::optional<QString> FindCalibrationProgram();
/// Offers to start the calibration program for images whose georeference is too incomplete to be read, which must be
/// calibrated by hand. Does nothing without files or without that program.
void OfferManualCalibration(const QStringList& files);
