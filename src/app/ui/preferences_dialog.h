#pragma once

#include "app/ui/settings_dialog.h"

class TDatumComboBox;
class TRecentChoiceBox;

/// How positions, measurements and courses are shown, and the like.
class TCvnPrefsDlg : public TSettingsDialog {
public:
    explicit TCvnPrefsDlg(QWidget* parent);

private:
    void AddUnits(QFormLayout& form);
    void AddGrids(QFormLayout& form);
    void AddCourses(QFormLayout& form);
    void AddMaps(QFormLayout& form);
    void AddHandhelds(QFormLayout& form);
    void LocationFormatChosen();
    void EnableUtmDatum();
    void StoreGrids();

    TRecentChoiceBox* location_ = nullptr;
    TRecentChoiceBox* gridLines_ = nullptr;
    TDatumComboBox* utmDatum_ = nullptr;
    /// The user UTM datum's name as the dialog opened, so that one changed and then disabled is still kept.
    QString shownUtmDatum_;
};
