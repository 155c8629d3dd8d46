#pragma once

#include "app/new_map/blank_map.h"
#include "core/ui/dialog.h"

class QCheckBox;
class QLineEdit;
class TColorButton;
class TCvnIntEdit;
class TDMSEdit;

/// Asks for the area and look of a blank map, and on OK makes its picture and its record.
class TNewMapDlg : public TDialog {
public:
    /// Without `heights` no relief can be chosen.
    TNewMapDlg(QWidget* parent, const TLatLongBox& area, THeightSource heights);

    /// Filled once the dialog has been accepted.
    TCvnMapInfo MapRecord;

protected:
    void Apply() override;

private:
    void AddAreaRows(QFormLayout& form, const TLatLongBox& area);
    void AddLookRows(QFormLayout& form);
    TBlankMap Entered() const;
    void ShowHeight();
    QImage DrawWithRelief(const TBlankMap& map);

    THeightSource heights_;
    QLineEdit* name_;
    TDMSEdit* top_;
    TDMSEdit* bottom_;
    TDMSEdit* left_;
    TDMSEdit* right_;
    TDMSEdit* interval_;
    TCvnIntEdit* width_;
    TCvnIntEdit* height_;
    TColorButton* foreground_;
    TColorButton* background_;
    QCheckBox* relief_;
};
