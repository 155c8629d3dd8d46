/*
 * Works out distances, bearings and destinations from typed or received positions, and shows
 * results handed over by others or found for the cursor. The two forms with entry fields
 * recalculate on each change of an input or of the settings, and leave the results blank while a
 * position cannot be read. `TDistForm` only formats what its setters get. `TCvnLocForm` is driven
 * by `SetCursorLocation`, which shows it at once, after a delay, or not at all.
 */
#include "gps/ui/distance_windows.h"

#include <QDoubleSpinBox>
#include <QEvent>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include "core/geo/great_circle.h"
#include "core/translate.h"
#include "core/ui/icons.h"
#include "core/units/measurement_text.h"
#include "geodesy/entry/location_edit.h"
#include "geodesy/entry/measurement_edits.h"
#include "geodesy/text/bearing_text.h"
#include "geodesy/text/location_text.h"
#include "gps/ui/controls.h"
#include "gps/ui/instruments/live_panels.h"

namespace {

/// In the user's grid or in latitude and longitude, with a button that enters the vessel's position.
TLocationEdit* AddPositionRow(QFormLayout& form, const QString& name, const QString& caption,
                              const TGpsReceiver& receiver) {
    auto* edit = Make<TLocationEdit>(form.parentWidget(), name + "Edit");
    auto* button =
        MakeButton(form.parentWidget(), name + "GpsButton", Translate("Gps.Title", "GPS"), [edit, &receiver] {
            edit->SetPosition(receiver.Fix().Location);
            // Says itself that the position changed, so that the results, which hang on
            // `OnChange`, are worked out again.
            emit edit->OnChange();
        });
    button->setIcon(ToolIcon("locate-fixed"));
    button->setToolTip(Translate("Distance.GpsHint", "Take the position from the GPS"));
    FollowReceiver(*button, receiver, [button, &receiver] { button->setEnabled(receiver.IsFixValid()); });
    form.addRow(caption, RowOf({edit, button}));
    return edit;
}

/// Empty while the user is still typing.
std::optional<TLatLong> PositionIn(const TLocationEdit& edit) {
    // Text that is no position makes `GetPosition` throw; here that is an everyday state, which
    // blanks the results and needs no message.
    try {
        return edit.GetPosition();
    } catch (const ECorvane&) {
        return std::nullopt;
    }
}

}  // namespace

TDistanceForm::TDistanceForm(const TGpsReceiver& receiver, QWidget* parent)
    : TToolWindow(parent, "DistanceForm", Translate("Nav.Distance", "Distance")) {
    auto* form = new QFormLayout(this);
    TLocationEdit* fromEdit = AddPositionRow(*form, "From", Translate("Distance.From", "From:"), receiver);
    TLocationEdit* toEdit = AddPositionRow(*form, "To", Translate("Distance.To", "To:"), receiver);
    auto* panel = Make<TReadoutPanel>(this, "Results", 3);
    TReadout* distance = panel->Add("DistanceReadout", Translate("Nav.Distance", "Distance"));
    TReadout* bearing = panel->Add("BearingReadout", Translate("Distance.Bearing", "Bearing"));
    TReadout* back = panel->Add("BackBearingReadout", Translate("Distance.BackBearing", "Bearing back"));
    form->addRow(panel);

    const auto calculate = [=] {
        const auto from = PositionIn(*fromEdit);
        const auto to = PositionIn(*toEdit);
        const auto line = from && to ? std::optional(SolveGeodesic(*from, *to)) : std::nullopt;
        distance->SetText(line ? FormatDistanceFine(line->Distance) : QString());
        bearing->SetText(line ? FormatBearing(*from, line->ForwardAzimuth, true) : QString());
        // The way back starts at `to`, so its bearing is formatted for that position.
        back->SetText(line ? FormatBearing(*to, line->BackAzimuth, true) : QString());
    };
    for (TLocationEdit* edit : {fromEdit, toEdit}) connect(edit, &TLocationEdit::OnChange, this, calculate);
    // Also calculates at once, and again when the units change.
    FollowSettings(*this, calculate);
}

TDestinationForm::TDestinationForm(const TGpsReceiver& receiver, QWidget* parent)
    : TToolWindow(parent, "DestinationForm", Translate("Destination.Title", "Destination")) {
    auto* form = new QFormLayout(this);
    TLocationEdit* fromEdit = AddPositionRow(*form, "From", Translate("Distance.From", "From:"), receiver);
    auto* bearing = Make<QDoubleSpinBox>(this, "BearingEdit");
    bearing->setRange(0, 360);
    // Stepping up from 360 goes on at 0.
    bearing->setWrapping(true);
    bearing->setSuffix("°");
    form->addRow(Translate("Destination.Bearing", "True bearing:"), RowOf({bearing, nullptr}));
    auto* distance = Make<TCvnDistEdit>(this, "Distance");
    // What was typed is shown in the new units to three decimals.
    FollowSettings(*distance, [distance] {
        const TUnitSystem system = DistanceUnits.Get();
        // Read before the units change and put back in metres afterwards: 10 km becomes 5.400
        // nautical miles, which is 10000.8 m.
        const double metres = distance->GetDistance();
        distance->SetUnits(system == TUnitSystem::Nautical  ? TCvnDistanceUnits::NauticalMiles
                           : system == TUnitSystem::Statute ? TCvnDistanceUnits::Miles
                                                            : TCvnDistanceUnits::Kilometres);
        distance->SetDistance(RoundedIn(metres, MetresPer(distance->GetUnits()), 3));
    });
    form->addRow(Translate("Destination.Distance", "Distance:"), RowOf({distance, nullptr}));
    auto* panel = Make<TReadoutPanel>(this, "Results", 1);
    TReadout* result = panel->AddWide("DestinationReadout", Translate("Destination.Title", "Destination"));
    form->addRow(panel);

    const auto calculate = [=] {
        const auto from = PositionIn(*fromEdit);
        // `NoDestination` stands for a missing start and has to fail `IsValidLatLong`, which is
        // what blanks the result.
        const TLatLong to =
            from ? GreatCircleDestination(*from, distance->GetDistance(), bearing->value()) : NoDestination;
        result->SetText(IsValidLatLong(to) ? FormatLocation(to) : QString());
    };
    connect(fromEdit, &TLocationEdit::OnChange, this, calculate);
    connect(bearing, &QDoubleSpinBox::valueChanged, this, calculate);
    connect(distance, &TMeasurementEdit::OnChange, this, calculate);
    FollowSettings(*this, calculate);
}

TDistForm::TDistForm(QWidget* parent) : TToolWindow(parent, "DistForm", Translate("Nav.Distance", "Distance")) {
    // Shown without taking the keyboard focus from the window in use.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* panel = Make<TReadoutPanel>(this, "Results", 2);
    distance_ = panel->Add("DistanceReadout", Translate("Nav.Distance", "Distance"));
    bearing_ = panel->Add("BearingReadout", Translate("Distance.Bearing", "Bearing"));
    location_ = panel->AddWide("PositionReadout", Translate("Gps.Position", "Position"));
    setLayout(RowOf({panel}));
}

void TDistForm::SetLocation(const TLatLong& position) {
    position_ = position;
    location_->SetText(FormatLocation(position));
}

void TDistForm::SetDistance(double metres) {
    distance_->SetText(FormatDistance(metres));
}

void TDistForm::SetBearing(double degrees) {
    // Uses the position of the last `SetLocation`, which therefore has to be called first.
    bearing_->SetText(FormatBearing(position_, degrees, true));
}

// The flags let mouse events pass to what lies beneath, so the window never gets in the way of the
// pointer.
TCvnLocForm::TCvnLocForm(const TGpsReceiver& receiver, QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::WindowTransparentForInput),
      receiver_(receiver),
      label_(MakePlainLabel(this, "LocationLabel")) {
    setObjectName("LocForm");
    // Undoes the wrapping of `MakePlainLabel`: each entry keeps to one line, and the fixed-size
    // layout fits the window to the text.
    label_->setWordWrap(false);
    label_->setFrameShape(QFrame::StyledPanel);
    label_->setMargin(6);
    setLayout(RowOf({label_}));
    layout()->setContentsMargins({});
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void TCvnLocForm::SetFontColor(const QColor& color) {
    QPalette colors;
    colors.setColor(QPalette::WindowText, color);
    label_->setPalette(colors);
}

void TCvnLocForm::SetCursorLocation(const TLatLong& position, const QPoint& screenPoint) {
    position_ = position;
    screenPoint_ = screenPoint;
    if (!CursorWindow.Get() || !IsValidLatLong(position)) return Dismiss();
    if (ShowDelay.count() == 0) return Appear();
    // Each new location hides the window and starts the delay anew, so that it waits until the
    // cursor has rested that long; a delay of zero skips this.
    hide();
    delayTimer_.StartOnce(ShowDelay);
}

bool TCvnLocForm::eventFilter(QObject*, QEvent* event) {
    // Leaving the watched widget or pressing a button in it hides the window; false lets the event
    // go on to the widget.
    if (event->type() == QEvent::Leave || event->type() == QEvent::MouseButtonPress) Dismiss();
    return false;
}

void TCvnLocForm::Dismiss() {
    delayTimer_.Stop();
    hide();
}

void TCvnLocForm::Appear() {
    constexpr int Gap = 18;
    QStringList lines{FormatLocation(position_), AltitudeText};
    if (receiver_.IsFixValid()) {
        const TGcResult line = SolveGeodesic(receiver_.Fix().Location, position_);
        lines << Translate("Gps.ToCursor", "GPS->Cursor: ") + FormatDistance(line.Distance) + "  " +
                     FormatBearing(receiver_.Fix().Location, line.ForwardAzimuth);
    }
    lines << Extra1Text << Extra2Text;
    // Altitude and extra lines may be empty and would leave blank rows; a null string equals an
    // empty one here.
    lines.removeAll(QString());
    label_->setText(lines.join('\n'));
    // Gives the window its new size, which the edge tests below rely on.
    adjustSize();

    QPoint corner = screenPoint_ + QPoint(Gap, Gap);
    if (const QScreen* screen = QGuiApplication::screenAt(screenPoint_)) {
        // Changes to the other side of the cursor: at x 1900, with a width of 200 and a right edge
        // of 1919, 1918 + 200 is too far, and 1918 - 236 = 1682 puts the window's right side 18
        // short of the cursor. A point on no screen skips these tests.
        if (corner.x() + width() > screen->geometry().right()) corner.rx() -= width() + 2 * Gap;
        if (corner.y() + height() > screen->geometry().bottom()) corner.ry() -= height() + 2 * Gap;
    }
    move(corner);
    show();
}
