#pragma once

#include <QLineEdit>

#include "core/types.h"
#include "geodesy/text/display_grid.h"

class QFormLayout;

/// The fields of a position in one grid. Positions are on WGS84.
class TGridEdit : public QWidget {
    Q_OBJECT
public:
    /// Exactly what was set, unless the user changed a field. Numbers that give no position, or a zone out of range,
    /// throw ECorvane; a reference that cannot be read throws MGRSError or UKError.
    TLatLong GetPosition() const;
    /// Holds the position, then shows it. Where the grid has no numbers for it the fields are left empty. Without a
    /// user grid the fields stay as they are.
    void SetPosition(const TLatLong& position);

signals:
    void OnChange();

protected:
    explicit TGridEdit(QWidget* parent);

    /// Throws ECorvane where the grid has no numbers for the position.
    virtual void Show(const TLatLong& position) = 0;
    /// Nothing when the numbers give no position.
    virtual std::optional<TLatLong> Read() const = 0;

    /// Appends a column of labelled fields.
    QFormLayout* AddColumn();
    void FieldChanged();

private:
    mutable TLatLong held_;
    bool edited_ = false;
};

/// The panel of a grid, owned by `parent`. MGRS and the UK have the one field "ReferenceEdit". The others have
/// "EastEdit" and "NorthEdit", and where they need them "ZoneEdit" ("ZoneComboBox" in France), "NSComboBox" and
/// "RowComboBox".
TGridEdit* MakeGridEdit(DisplayGrid grid, QWidget* parent);

/// An MGRS reference on a single line.
class TCvnMgrsEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

    /// Throws MGRSError.
    TLatLong GetPosition() const;
    void SetPosition(const TLatLong& position);
};
