/*
 * Builds the panels in which a position is entered as grid numbers or as a lettered reference. The
 * base class holds the last position and asks its subclass to show it; once a field has changed,
 * GetPosition has the subclass read the fields instead. Panels with an easting and a northing
 * share a middle class that does the checking and leaves the projection and zone to its
 * subclasses. MakeGridEdit chooses the panel for a grid.
 */
#include "geodesy/entry/grid_edits.h"

#include <QComboBox>

#include "core/ui/dialog.h"
#include "core/units/measurement_text.h"
#include "geodesy/entry/grid_pages.h"
#include "geodesy/entry/number_edits.h"
#include "geodesy/projections/shared_grids.h"
#include "geodesy/projections/user_grid.h"
#include "geodesy/text/grid_references.h"
#include "geodesy/text/national_grids.h"
#include "geodesy/text/utm_text.h"

namespace {

constexpr int FieldSpacing = 4;

/// A reference with the letters of a square.
class TReferenceEdit : public TGridEdit {
public:
    using TFormatter = QString (*)(const TLatLong& position);
    using TReader = TLatLong (*)(const QString& text);

    TReferenceEdit(const QString& caption, TFormatter format, TReader read, QWidget* parent)
        : TGridEdit(parent), format_(format), read_(read), edit_(Make<QLineEdit>(this, "ReferenceEdit")) {
        AddColumn()->addRow(caption, edit_);
        // A line edit takes dropped text by default; this one leaves drops to others.
        edit_->setAcceptDrops(false);
        connect(edit_, &QLineEdit::textChanged, this, &TReferenceEdit::FieldChanged);
    }

private:
    void Show(const TLatLong& position) override { edit_->setText(format_(position)); }
    // The result is never empty. Whatever read_ throws goes on to the caller of GetPosition,
    // unlike in TEastNorthEdit.
    std::optional<TLatLong> Read() const override { return read_(edit_->text()); }

    TFormatter format_;
    TReader read_;
    QLineEdit* edit_;
};

/// An easting and a northing.
class TEastNorthEdit : public TGridEdit {
protected:
    TEastNorthEdit(const TGridPage& page, QWidget* parent)
        : TGridEdit(parent),
          east_(Make<TCvnFloatEdit>(this, "EastEdit")),
          north_(Make<TCvnFloatEdit>(this, "NorthEdit")) {
        // These two grids label their fields X and Y, but X still goes with east_ and Y with
        // north_.
        const bool namedByAxes = page.Grid == DisplayGrid::Krovak || page.Grid == DisplayGrid::Hungarian;
        QFormLayout* column = AddColumn();
        column->addRow(namedByAxes ? "X :" : Translate("G05820", "East:"), east_);
        column->addRow(namedByAxes ? "Y :" : Translate("G05830", "North:"), north_);
        for (TCvnFloatEdit* field : {east_, north_}) {
            field->SetFormatString(FloatFormatForDecimals(page.EntryDecimals()));
            field->SetWidthInDigits(15);
            connect(field, &TNumberEdit::OnChange, this, &TEastNorthEdit::FieldChanged);
        }
    }

    /// Without a grid to show a position in, the fields stay as they are.
    virtual bool CanShow() const { return true; }
    /// Shows the zone, and gives the point to show.
    virtual TDoublePoint Project(const TLatLong& position) = 0;
    // The reverse of Project: an implementation takes the zone, where its grid has one, from its
    // own fields. It may throw ECorvane, which Read turns into no position.
    virtual TLatLong Unproject(const TDoublePoint& point) const = 0;
    /// Throws ECorvane, naming the field, for a number that the grid has no place for.
    virtual void RequireFields() const {}

    TCvnIntEdit* AddZoneEdit(QFormLayout& column) {
        auto* edit = Make<TCvnIntEdit>(this, "ZoneEdit");
        // No length limit: a digit typed is never dropped, and a zone out of range is refused when it is read.
        edit->SetWidthInDigits(3);
        column.addRow(Translate("G05840", "Zone:"), edit);
        connect(edit, &TNumberEdit::OnChange, this, &TEastNorthEdit::FieldChanged);
        return edit;
    }

    QComboBox* MakeCombo(const QString& name, const QStringList& items) {
        auto* combo = Make<QComboBox>(this, name);
        combo->addItems(items);
        // Connected after the items are added, so that filling the list does not mark the panel as
        // edited.
        connect(combo, &QComboBox::currentIndexChanged, this, &TEastNorthEdit::FieldChanged);
        return combo;
    }

private:
    void Show(const TLatLong& position) final {
        if (!CanShow()) return;
        // Project has already set the zone fields when the check below throws, so a failed Show
        // can leave them changed.
        const TDoublePoint point = Project(position);
        // An infinite or undefined coordinate is reported as a place outside the grid and is not
        // written into the fields.
        if (!std::isfinite(point.X) || !std::isfinite(point.Y)) {
            throw ECorvaneConvert(Translate("G00750", "Location not covered by grid"));
        }
        east_->SetValue(point.X);
        north_->SetValue(point.Y);
    }

    std::optional<TLatLong> Read() const final {
        // Stays outside the try block so that its message, which names the field, reaches the
        // user. Failures of Unproject end as an empty result, for which GetPosition has a general
        // message.
        RequireFields();
        try {
            const TLatLong position = Unproject({east_->Value(), north_->Value()});
            return IsValidLatLong(position) ? std::optional(position) : std::nullopt;
        } catch (const ECorvane&) {
            return std::nullopt;
        }
    }

    TCvnFloatEdit* east_;
    TCvnFloatEdit* north_;
};

class TUTMEdit : public TEastNorthEdit {
public:
    TUTMEdit(const TGridPage& page, const TProjection& utm, QWidget* parent) : TEastNorthEdit(page, parent), utm_(utm) {
        QFormLayout* column = AddColumn();
        zone_ = AddZoneEdit(*column);
        hemisphere_ = MakeCombo("NSComboBox", {Translate("G00010", "North"), Translate("G00020", "South")});
        // Splitting at the empty string makes one item of each letter. A, B, Y and Z are the polar
        // rows, added around the bands of the zones.
        row_ = MakeCombo("RowComboBox", QString("AB" + UtmBands + "YZ").split("", Qt::SkipEmptyParts));
        auto* lists = new QHBoxLayout;
        column->addRow(lists);
        lists->setSpacing(FieldSpacing);
        lists->addWidget(hemisphere_);
        lists->addWidget(row_);
    }

private:
    // The order must match the items given to NSComboBox.
    enum HemisphereItem { NorthItem, SouthItem };

    // Pairs the panel's own UTM projection with the polar one, so that a single grid object serves
    // every row letter.
    TUtmGrid Grid() const { return {utm_, UpsWgs84Projection()}; }

    TDoublePoint Project(const TLatLong& position) override {
        const TUtmPoint point = Grid().FromLatLong(position);
        zone_->setText(QString::number(point.Zone));
        hemisphere_->setCurrentIndex(point.South ? SouthItem : NorthItem);
        row_->setCurrentText(QChar(point.Row));
        return point.Point;
    }

    // With nothing selected the index is -1, whose text would be empty and have no first
    // character; the first row is taken instead.
    char Row() const { return row_->itemText(std::max(row_->currentIndex(), 0)).front().toLatin1(); }

    TLatLong Unproject(const TDoublePoint& point) const override {
        const bool south = hemisphere_->currentIndex() == SouthItem;
        return Grid().ToLatLong({point, static_cast<int>(zone_->Value()), Row(), south});
    }

    /// Near the poles the zone is not read.
    void RequireFields() const override {
        constexpr int lastZone = 60;
        const qint64 zone = zone_->Value();
        // The row is asked first, so with row Z even an empty zone field passes. With row T, zone
        // 60 passes and 61 is refused. The comparison uses the wide integer, before Unproject
        // narrows the zone to int.
        if (TUtmPoint{.Row = Row()}.IsPolar() || (zone >= 1 && zone <= lastZone)) return;
        throw ECorvane(Translate("Location.ZoneOutOfRange", "Zone must be from 1 to %1; %2 cannot be taken.")
                           .arg(lastZone)
                           .arg(zone_->text().trimmed()));
    }

    TProjection utm_;
    TCvnIntEdit* zone_;
    QComboBox* hemisphere_;
    QComboBox* row_;
};

class TNationalGridEdit : public TEastNorthEdit {
public:
    TNationalGridEdit(const TGridPage& page, QWidget* parent) : TEastNorthEdit(page, parent), grid_(page.Grid) {
        // At most one of the two zone controls is made. Both pointers stay null for a grid without
        // zones, and the other methods test them for that.
        if (grid_ == DisplayGrid::French) {
            zoneCombo_ = MakeCombo("ZoneComboBox", FrenchZoneNames());
            AddColumn()->addRow(Translate("G05840", "Zone:"), zoneCombo_);
        } else if (GridHasZones(grid_)) {
            zoneEdit_ = AddZoneEdit(*AddColumn());
        }
    }

private:
    TDoublePoint Project(const TLatLong& position) override {
        const TGridPoint point = ProjectToGrid(grid_, position);
        // French zones are handled as positions in the list, so the order of FrenchZoneNames gives
        // the zone numbers, starting at 0.
        if (zoneCombo_) zoneCombo_->setCurrentIndex(point.Zone);
        if (zoneEdit_) zoneEdit_->setText(QString::number(point.Zone));
        return point.Point;
    }

    TLatLong Unproject(const TDoublePoint& point) const override {
        return GridToLatLong(grid_, point.X, point.Y, Zone());
    }

    // A grid without zones passes 0, and so does a French list with nothing selected.
    int Zone() const {
        if (zoneCombo_) return std::max(zoneCombo_->currentIndex(), 0);
        return zoneEdit_ ? static_cast<int>(zoneEdit_->Value()) : 0;
    }

    DisplayGrid grid_;
    TCvnIntEdit* zoneEdit_ = nullptr;
    QComboBox* zoneCombo_ = nullptr;
};

class TUserGridEdit : public TEastNorthEdit {
public:
    TUserGridEdit(const TGridPage& page, QWidget* parent) : TEastNorthEdit(page, parent) {
        // Copies the grid that is the default when the panel is made; a later change of default
        // does not reach this panel.
        if (const TUserGrid* grid = DefaultUserGrid()) grid_ = *grid;
    }

private:
    bool CanShow() const override { return grid_.has_value(); }
    TDoublePoint Project(const TLatLong& position) override { return Grid().LatLonToXY(position); }
    TLatLong Unproject(const TDoublePoint& point) const override { return Grid().XYToLatLon(point); }

    const TUserGrid& Grid() const {
        // Show asks CanShow first, so without a grid this is reached when typed numbers are read,
        // not when a position is shown.
        if (!grid_) throw ECorvaneConvert(Translate("G05630", "Unknown Grid System"));
        return *grid_;
    }

    std::optional<TUserGrid> grid_;
};

// Fits the reader to the signature that TReferenceEdit expects by fixing the source of the text as
// typed.
TLatLong ReadTypedUkReference(const QString& text) {
    return UkGridRefToLatLong(text, UkReferenceSource::Typed);
}

}  // namespace

TGridEdit::TGridEdit(QWidget* parent) : QWidget(parent) {
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins({});
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

TLatLong TGridEdit::GetPosition() const {
    // As long as nothing was changed, the position comes back exactly as it was set, without the
    // rounding of the numbers shown.
    if (!edited_) return held_;
    // The position held before the numbers were changed is not theirs: giving it would put the point elsewhere.
    const std::optional<TLatLong> read = Read();
    if (!read) throw ECorvane(Translate("Location.NoGridPosition", "The grid numbers entered give no position."));
    // edited_ stays set, so the next call reads the fields again. If reading fails, the previous
    // position is kept but not given out.
    held_ = *read;
    return held_;
}

void TGridEdit::SetPosition(const TLatLong& position) {
    held_ = position;
    {
        // What is shown is not typed. A position that the grid cannot show leaves the fields empty, which says so:
        // the dialogs, drops and settings that hand a panel a position go on.
        const QSignalBlocker quiet(this);
        try {
            Show(position);
        } catch (const ECorvane&) {
            // Clears the line edits and leaves the selections of the lists. held_ still has the
            // position, so GetPosition returns it until the user changes a field.
            for (QLineEdit* field : findChildren<QLineEdit*>()) field->clear();
        }
        // Must come after the fields are filled or cleared. The blocker stops this widget's
        // signals, but those of the fields still run FieldChanged, which sets the flag.
        edited_ = false;
    }
    // Emitted once, outside the scope of the blocker, even when the position could not be shown.
    emit OnChange();
}

QFormLayout* TGridEdit::AddColumn() {
    // Relies on the constructor having installed a QHBoxLayout, so a subclass must not replace the
    // layout.
    auto* columns = static_cast<QHBoxLayout*>(layout());
    auto* column = new QFormLayout;
    // The stretch goes to the column added while the row is still empty, which is the first one.
    columns->addLayout(column, columns->isEmpty() ? 1 : 0);
    column->setVerticalSpacing(FieldSpacing);
    return column;
}

// Every field or list that a subclass adds has to be connected to this; otherwise GetPosition
// would go on returning the held position after an edit there.
void TGridEdit::FieldChanged() {
    edited_ = true;
    emit OnChange();
}

TGridEdit* MakeGridEdit(DisplayGrid grid, QWidget* parent) {
    // The grid named by the page decides, so grids that share a page get the same panel. As usual
    // in Qt, the parent owns the widget returned.
    const TGridPage& page = GridPageOf(grid);
    switch (page.Grid) {
        case DisplayGrid::Mgrs:
            return new TReferenceEdit(Translate("G02540", "MGRS:"), FormatMgrs, MgrsToLatLong, parent);
        case DisplayGrid::Uk:
            return new TReferenceEdit(Translate("G02470", "UK Ord:"), FormatUkGrid, ReadTypedUkReference, parent);
        case DisplayGrid::UtmNad27: return new TUTMEdit(page, UtmNad27Projection(), parent);
        case DisplayGrid::UtmWgs84: return new TUTMEdit(page, UtmWgs84Projection(), parent);
        case DisplayGrid::UtmUser: return new TUTMEdit(page, UtmUserProjection(), parent);
        case DisplayGrid::User: return new TUserGridEdit(page, parent);
        // Any grid without a case above gets the national panel, which then finds out for itself
        // whether the grid has zones.
        default: return new TNationalGridEdit(page, parent);
    }
}

// Parses the text at each call and holds no position, so what SetPosition was given comes back
// only as precisely as the reference states it.
TLatLong TCvnMgrsEdit::GetPosition() const {
    return MgrsToLatLong(text());
}

void TCvnMgrsEdit::SetPosition(const TLatLong& position) {
    setText(FormatMgrs(position));
}
