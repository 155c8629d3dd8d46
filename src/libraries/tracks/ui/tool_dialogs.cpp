/*
 * Shows the results of the track tools and edits a single track point. The dialogs change no
 * track: the one for reducing only counts what would remain, and the one for editing works on its
 * own copy of the point, which `Apply` brings up to date. Values on show are labels from
 * `MakeValue`.
 */
#include "libraries/tracks/ui/tool_dialogs.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QPushButton>

#include "core/time/local_time.h"
#include "core/translate.h"
#include "core/units/units.h"
#include "geodesy/entry/location_edit.h"
#include "geodesy/entry/measurement_edits.h"
#include "geodesy/text/location_text.h"
#include "libraries/tracks/track_tools.h"
#include "platform/clock.h"
#include "platform/format.h"

namespace {

struct TAreaUnit {
    // The size of one unit, by which an area is divided: 25,000 square metres are 2.5 hectares.
    double SquareMetres;
    TText Name;
};

constexpr double SquareYard = MetresPerYard * MetresPerYard;

const TAreaUnit AreaUnits[] = {
    {1, TText{"Area.SquareMetres", "square metres"}},
    {10'000, TText{"Area.Hectares", "hectares"}},
    {1'000'000, TText{"Area.SquareKm", "square km"}},
    {SquareYard, TText{"Area.SquareYards", "square Yards"}},
    {SquareYard * 4840, TText{"Area.Acres", "acres"}},
    {SquareYard * 3'097'600, TText{"Area.SquareMiles", "square miles"}},
};

QLabel* MakeValue(QWidget* parent, const QString& objectName, const QString& text) {
    auto* label = Make<QLabel>(parent, objectName);
    // Track names are the user's text; one such as "<b>Walk</b>" would otherwise be shown as bold
    // type.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setText(text);
    return label;
}

}  // namespace

TTrackReduceDlg::TTrackReduceDlg(QWidget* parent, const TCvnBaseTrack& track, double maximumError)
    : TDialog(parent, "TrackReduceDlg", Translate("TrackTools.Reduce", "Reduce Track")), maximumError_(maximumError) {
    QLabel* reduced = MakeValue(this, "ReducedLabel", {});
    auto* error = Make<TCvnDistEdit>(this, "XTEEdit");
    error->SetDistance(maximumError);
    QFormLayout* form = AddForm();
    form->addRow(Translate("TrackTools.OriginalSize", "Original Size:"),
                 MakeValue(this, "OriginalLabel", QString::number(track.Count())));
    form->addRow(Translate("TrackTools.ReducedSize", "Reduced Size:"), reduced);
    form->addRow(Translate("TrackTools.MaximumError", "Maximum Error"), error);

    QPushButton* ok = Buttons()->button(QDialogButtonBox::Ok);
    // OK waits until a reduction has been tried, so the user has seen a size before accepting.
    ok->setEnabled(false);
    const auto reduce = [this, &track, error, reduced, ok] {
        // Taken over only here: an error typed in after the last "Reduce" does not reach
        // `maximumError_`.
        maximumError_ = error->GetDistance();
        // The reduced points are made just to be counted and then dropped.
        reduced->setText(QString::number(ReducedPoints(track.Points(), maximumError_).size()));
        ok->setEnabled(true);
    };
    Buttons()->addButton(MakeButton(this, "ReduceButton", Translate("TrackTools.ReduceNow", "Reduce"), reduce),
                         QDialogButtonBox::ActionRole);
    // Another window or the organiser's changes may delete the track while the window is open: it closes then, as
    // cancelled, before "Reduce" could read the points.
    connect(&track, &QObject::destroyed, this, &QDialog::reject);
}

TAverageDlg::TAverageDlg(QWidget* parent, const QString& trackName, const TLatLong& position,
                         std::function<void()> createWaypoint)
    : TDialog(parent, "AverageDlg", Translate("TrackTools.AverageTitle", "Track Average"), QDialogButtonBox::Close) {
    QFormLayout* form = AddForm();
    form->addRow(Translate("TrackTools.Track", "Track:"), MakeValue(this, "TrackLabel", trackName));
    form->addRow(Translate("TrackTools.Location", "Location:"),
                 MakeValue(this, "LocationLabel", FormatLatLong(position)));
    // An empty callback means that no waypoint can be made from here, so the button is left out.
    if (!createWaypoint) return;
    Buttons()->addButton(
        MakeButton(this, "CreateWaypointButton", Translate("TrackTools.CreateWaypoint", "Create Waypoint"),
                   std::move(createWaypoint)),
        QDialogButtonBox::ActionRole);
}

TAreaDisplayDlg::TAreaDisplayDlg(QWidget* parent, double squareMetres)
    : TDialog(parent, "AreaDisplayDlg", Translate("TrackTools.AreaTitle", "Track Area"), QDialogButtonBox::Ok) {
    QStringList lines;
    for (const TAreaUnit& unit : AreaUnits)
        lines << Format("%.4f ", squareMetres / unit.SquareMetres) + Translate(unit.Name);
    AddForm()->addRow(Translate("TrackTools.AreaLabel", "Area:"), MakeValue(this, "AreaLabel", lines.join('\n')));
}

TTrackPointEditDlg::TTrackPointEditDlg(QWidget* parent, const TCvnTrackPoint& point)
    : TDialog(parent, "TrackPointEditDlg", Translate("TrackTools.EditPointTitle", "Edit Track Point")),
      point_(point),
      location_(Make<TLocationEdit>(this, "LocationEdit")),
      altitude_(Make<TCvnDistEdit>(this, "AltitudeEdit")),
      time_(Make<QDateTimeEdit>(this, "TimeEdit")) {
    location_->SetPosition(point.Location);
    // An unknown altitude appears as 0, and a missing time below as the present one. These are
    // mere starting values: without an edit `Apply` does not write them to the point.
    altitude_->SetDistance(IsKnownValue(point.Altitude) ? point.Altitude : 0);
    // The edit holds the clock face alone; the zone is applied here.
    time_->setTimeSpec(Qt::UTC);
    time_->setCalendarPopup(true);
    time_->setDisplayFormat("yyyy-MM-dd HH:mm:ss");
    time_->setDateTime(ToQDateTime(point.HasTime() ? UtcToLocalTime(point.Time) : NowLocal()));

    Body()->addWidget(location_);
    QFormLayout* form = AddForm();
    form->addRow(Translate("TrackTools.Altitude", "Altitude:"), altitude_);
    form->addRow(Translate("TrackTools.Date", "Date:"), time_);
    // Connected after the fields have been filled, or filling them would count as an edit by the
    // user.
    connect(location_, &TLocationEdit::OnChange, this, [this] { locationEdited_ = true; });
    connect(altitude_, &TCvnDistEdit::OnChange, this, [this] { altitudeEdited_ = true; });
    connect(time_, &QDateTimeEdit::dateTimeChanged, this, [this] { timeEdited_ = true; });
}

// Writes only what was edited, so an untouched field cannot change the point through rounding or
// through its starting value.
void TTrackPointEditDlg::Apply() {
    if (locationEdited_) point_.Location = location_->GetPosition();
    if (altitudeEdited_) point_.Altitude = static_cast<float>(altitude_->GetDistance());
    // Turns back the change of zone made in the constructor.
    if (timeEdited_) point_.Time = LocalTimeToUtc(ToDateTime(time_->date(), time_->time()));
}
