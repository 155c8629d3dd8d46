#include "app/frame/status_panes.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

#include <algorithm>
#include <cmath>

#include "charts/cardview/selvarin_chart.h"
#include "charts/cardview/ui/selvarin_dashboard.h"
#include "charts/ui/s57_map.h"
#include "core/graphics/display_mode.h"
#include "core/profile/app_profile.h"
#include "core/time/local_time.h"
#include "core/translate.h"
#include "core/ui/dialog.h"
#include "core/units/measurement_text.h"
#include "geodesy/datums/display_datums.h"
#include "geodesy/projections/user_grid.h"
#include "geodesy/text/display_grid.h"
#include "geodesy/text/location_text.h"
#include "gps/gps_receiver.h"
#include "gps/ui/instruments/live_panels.h"
#include "maprecord/map_info.h"
#include "mapview/map_view.h"
#include "platform/format.h"
#include "platform/numbers.h"

namespace {

const QColor OffMapText{128, 0, 0};
/// Pixels between the depth and the cursor pane's right edge, and between the text and the depth.
constexpr int DepthMargin = 5;
constexpr int DepthGap = 8;

void ShowText(QLabel& pane, const QString& text) {
    pane.setText(text);
    pane.setVisible(!text.isEmpty());
}

/// The relative luminance of a colour, 0 for black to 1 for white.
double Luminance(const QColor& colour) {
    const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

/// Puts the text on a ground of that day colour; an invalid one gives it back the window's look. The display mode
/// dims white and the ground alike towards red by night, and the two no longer stand apart: the text is then the
/// mode's own, and the ground is darkened in its hue until the text stands out, so that the warning is read at a
/// glance and nothing is brighter than the mode draws elsewhere.
void Highlight(QLabel& pane, const QColor& ground) {
    constexpr double Readable = 3.0;
    const auto contrast = [](const QColor& a, const QColor& b) {
        // The list form gives values: the pair form would give references to the temporaries.
        const auto [dark, light] = std::minmax({Luminance(a), Luminance(b)});
        return (light + 0.05) / (dark + 0.05);
    };
    QPalette palette;
    if (ground.isValid()) {
        QColor shownGround = AdaptColorToDisplayMode(ground);
        QColor text = AdaptColorToDisplayMode(Qt::white);
        if (contrast(text, shownGround) < Readable) {
            text = palette.color(QPalette::WindowText);
            const double floor = Luminance(palette.color(QPalette::Window));
            while (contrast(text, shownGround) < Readable && Luminance(shownGround) > floor) {
                shownGround = shownGround.darker(110);
            }
        }
        palette.setColor(QPalette::Window, shownGround);
        palette.setColor(QPalette::WindowText, text);
    }
    pane.setPalette(palette);
    pane.setAutoFillBackground(ground.isValid());
}

QColor WarningOf(FixState state) {
    switch (state) {
        case FixState::Old: return {176, 112, 0};
        case FixState::Lost: return {192, 36, 36};
        default: return {};
    }
}

QString SoundingsUnitsOf(const TCvnMap& view) {
    if (const auto* chart = view.HostAs<TCvnS57Map>(); chart && chart->ShowsCharts()) {
        return GetDepthUnits() == TDepthUnits::Feet ? Translate("G01651", "Feet") : Translate("G01681", "Meters");
    }
    if (const auto* card = view.HostAs<TCvnSelvarinChart>(); card && card->IsLoaded() && card->Dashboard()) {
        return card->Dashboard()->GetDepthUnits();
    }
    const QString units = view.GetMapRecord() ? view.GetMapRecord()->SoundingsUnits : QString();
    const QStringList none = {"NA", "NONE", "UNKNOWN", "N/A", "NO DEPTHS"};
    return none.contains(units, Qt::CaseInsensitive) ? QString() : units;
}

}  // namespace

QColor CursorTextColor(bool onMap, const QPalette& palette) {
    return onMap ? palette.color(QPalette::Active, QPalette::WindowText) : AdaptColorToDisplayMode(OffMapText);
}

QString ZoomPercentText(const TCvnMap& view) {
    return view.MapKind() == TMapKind::Raster ? Format("%d %%", Round(view.GetZoom() * 100)) : QString();
}

qint64 EffectiveScale(const TCvnMap& view) {
    const qint64 scale = Round64(view.GetScreenScale());
    return scale > 0 ? RoundToNiceNumber(scale) : 0;
}

TStatusPanes::TStatusPanes(QMainWindow& window, TCvnMap& view, const TGpsReceiver& receiver)
    : window_(window),
      view_(view),
      receiver_(receiver),
      simulated_(AddPane("SimLabel")),
      location_(AddPane("GpsLocationPane")),
      gpsStat_(AddPane("GpsStatPane")),
      cursor_(AddPane("CursorPane")),
      depth_(Make<QLabel>(cursor_, "DepthLabel")),
      status_(AddPane("StatusPane", 1)),
      scale_(AddPane("MapScalePane")),
      soundings_(AddPane("SoundingsPane")),
      datum_(AddPane("DatumStatusPane")),
      time_(AddPane("TimeStatusPane")),
      zone_(AddPane("TzStatusPane")) {
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    depth_->setTextFormat(Qt::PlainText);
    depth_->hide();
    auto* row = new QHBoxLayout(cursor_);
    row->setContentsMargins(0, 0, DepthMargin, 0);
    row->addStretch();
    row->addWidget(depth_);
    connect(&view, &TCvnMap::OnMouseMove, this, &TStatusPanes::ShowCursor);
    connect(&view, &TCvnMap::OnMapChange, this, &TStatusPanes::Refresh);
    connect(&view, &TCvnMap::OnInfoChange, this, &TStatusPanes::UpdateCaption);
    connect(&view, &TCvnMap::OnSoundingsUnitsChange, this, &TStatusPanes::UpdateSoundingsPane);
    connect(&view, &TCvnMap::OnViewChanged, this, &TStatusPanes::UpdateScalePane);
    connect(&view, &TCvnMap::OnViewChanged, this, &TStatusPanes::UpdateCaption);
    scale_->setAccessibleName(Translate("F0308100", "Map Scale"));
    connect(&view, &TCvnMap::OnZoomChange, this, [this] {
        if (ShowsZoom && !StatusHeld) ShowStatus(ZoomPercentText(view_));
    });
    // What the pointer was over belongs to the map that went; the new one tells of itself once the pointer moves.
    connect(&view, &TCvnMap::OnMapChange, this, [this] {
        if (!StatusHeld) ShowStatus(ShowsZoom ? ZoomPercentText(view_) : QString());
    });
    for (const auto signal : {&TFixSource::OnLocationChanged, &TFixSource::OnTimeChanged}) {
        connect(&receiver, signal, this, &TStatusPanes::ShowFix);
    }
    connect(&receiver, &TGpsReceiver::OnStateChanged, this, &TStatusPanes::ShowFix);
    connect(&DisplayModeEvents(), &TDisplayModeEvents::OnDisplayModeChange, this, &TStatusPanes::ShowFix);
    timer_.Start(std::chrono::minutes(1));
    Refresh();
}

QLabel* TStatusPanes::AddPane(const QString& objectName, int stretch) {
    auto* pane = Make<QLabel>(window_.statusBar(), objectName);
    pane->setTextFormat(Qt::PlainText);
    pane->setContentsMargins(6, 1, 6, 1);
    pane->setMinimumWidth(1);
    window_.statusBar()->addPermanentWidget(pane, stretch);
    return pane;
}

void TStatusPanes::Refresh() {
    UpdateDatumPane();
    UpdateScalePane();
    UpdateSoundingsPane();
    UpdateTimeZonePane();
    UpdateCaption();
    ClearCursor();
    cursor_->setMinimumWidth(1);
    ShowFix();
}

void TStatusPanes::ShowStatus(const QString& text) {
    status_->setText(text);
}

void TStatusPanes::ToggleSimulation() {
    // The word turns the label as the user sees it: while the receiver simulates it hides or shows its mark, else it
    // marks the positions as simulated or not.
    bool& flag = receiver_.IsSimulating() ? simulatorMarkHidden_ : simulation_;
    flag = !flag;
    ShowFix();
}

void TStatusPanes::ShowCursor(const TMapMouseEvent& event) {
    if (!IsValidLatLong(event.Position)) return ClearCursor();
    const TGroundAtPointer ground = GroundAt ? GroundAt(event.Position) : TGroundAtPointer{};
    QString text = Translate("G00411", "CUR:") + ' ' + FormatLocation(event.Position);
    if (ground.Height) text += "  " + FormatDepth(*ground.Height);
    cursor_->setText(text);
    cursor_->setToolTip(ground.Problem);
    // The map's own soundings come before the depth areas of the elevation library.
    const double mapDepth = view_.Host().GetDepthAt(event.Position);
    const std::optional<double> depth = mapDepth != NoDepth ? std::optional(mapDepth) : ground.Depth;
    ShowText(*depth_, depth ? FormatDepth(*depth) : QString());
    FitCursorPane();
    // Off the map the position is only the map's projection carried on: maroon tells so, yet stays readable.
    QPalette palette;
    palette.setColor(QPalette::WindowText, CursorTextColor(event.OnMap, palette));
    cursor_->setPalette(palette);
    if (!StatusHeld) ShowStatus(view_.Host().GetStatusTextAt(event.Position));
}

void TStatusPanes::ClearCursor() {
    cursor_->clear();
    depth_->clear();
    depth_->hide();
}

void TStatusPanes::FitCursorPane() {
    const QMargins margins = cursor_->contentsMargins();
    int width = margins.left() + cursor_->fontMetrics().horizontalAdvance(cursor_->text()) + margins.right();
    if (depth_->isVisibleTo(cursor_)) width += DepthGap + depth_->sizeHint().width() + DepthMargin;
    cursor_->setMinimumWidth(std::max(cursor_->minimumWidth(), width));
}

void TStatusPanes::ShowFix() {
    const TGpsFix& fix = receiver_.Fix();
    QString place = receiver_.FixAge() ? Translate("G00180", "GPS:") + ' ' + FormatLocation(fix.Location)
                                       : Translate("G00170", "GPS: No Fix");
    // Until a map of the position opens, the boat cannot be drawn.
    const bool offMap = receiver_.FixAge() && view_.HasMap() && !view_.IsPositionOnMap(fix.Location);
    if (offMap) place += "  " + Translate("Status.OffMap", "(off the map)");
    ShowText(*location_, GetAppProfile().GpsEnabled ? place : QString());
    const QDateTime local = ToQDateTime(UtcToLocalTime(fix.Time));
    const QString clock = QLocale().toString(local.date(), QLocale::ShortFormat) + local.time().toString(" hh:mm:ss");
    ShowText(*time_, fix.Time > 1 ? clock : QString());
    for (QLabel* pane : {location_, time_}) Highlight(*pane, WarningOf(receiver_.State()));
    // A filled light, so that a no fix that the receiver reports shows at once, before the position ages.
    QPalette lamp = gpsStat_->palette();
    lamp.setColor(QPalette::WindowText,
                  LampColor(receiver_.IsSimulating() ? Lamp::Caution : LampOf(receiver_.State())));
    gpsStat_->setPalette(lamp);
    gpsStat_->setToolTip(FixStatusText(receiver_));
    ShowText(*gpsStat_, receiver_.FixAge() && GetAppProfile().GpsEnabled ? QString(QChar(0x25CF)) : QString());
    // The mark hidden during one simulation comes back with the next.
    if (!receiver_.IsSimulating()) simulatorMarkHidden_ = false;
    const bool marked = receiver_.IsSimulating() ? !simulatorMarkHidden_ : simulation_;
    ShowText(*simulated_, marked ? Translate("Status.Simulated", "SIM") : QString());
    Highlight(*simulated_, WarningOf(FixState::Lost));
}

void TStatusPanes::UpdateCaption() {
    QString caption = GetAppProfile().GetApplicationTitle();
    // A picture without a record has no name of its own but its file's.
    const QString name =
        view_.MapName().isEmpty() && view_.HasMap() ? QFileInfo(view_.GetMapFileName()).fileName() : view_.MapName();
    if (!name.isEmpty()) caption += " - " + name;
    if (const QString note = CaptionNoteAt && view_.HasMap() ? CaptionNoteAt(view_.GetCenter()) : QString();
        !note.isEmpty()) {
        caption += " [" + note + ']';
    }
    // A scanned chart has the one scale that it was printed at; a vector map is shown at any, and its charts differ.
    if (const TCvnMapInfo* record = view_.GetMapRecord();
        record && record->Scale > 0 && view_.MapKind() == TMapKind::Raster) {
        caption += "  (" + FormatScale(record->Scale) + ')';
    }
    if (!view_.TellsPositions()) caption += " - " + Translate("Map.NoPosition", "the map has no position");
    window_.setWindowTitle(caption);
}

void TStatusPanes::UpdateDatumPane() {
    SetDisplayDatum(view_.HasMap() ? &view_.GetDatum() : nullptr);
    if (LocationGrid.Get() == DisplayGrid::User && DefaultUserGrid()) {
        datum_->setText(DefaultUserGrid()->Datum().GetName());
    } else {
        datum_->setText(Wgs84Display.Get() || !view_.HasMap() ? Translate("G00160", "WGS84")
                                                              : view_.GetDatum().GetName());
    }
}

/// The scale of the view, blank with no map. A vector map's own scale, unrounded, is its hint.
void TStatusPanes::UpdateScalePane() {
    const qint64 shown = EffectiveScale(view_);
    ShowText(*scale_, shown > 0 ? FormatScale(shown) : QString());
    scale_->setToolTip(FormatScale(view_.MapKind() == TMapKind::Vector ? view_.GetVectorScale() : shown));
}

void TStatusPanes::UpdateSoundingsPane() {
    const QString units = SoundingsUnitsOf(view_);
    ShowText(*soundings_, units.isEmpty() ? units : Translate("G00330", "Soundings in") + ' ' + units);
}

QString FormatGmtOffset(int minutesEast, QChar separator) {
    return FormatInvariant("GMT%s%2.2d%s%2.2d", minutesEast > 0 ? "+" : "-", std::abs(minutesEast) / 60, separator,
                           std::abs(minutesEast) % 60);
}

void TStatusPanes::UpdateTimeZonePane() {
    // The offset in force, daylight time included, since the time beside it is shown with that one.
    zone_->setText(FormatGmtOffset(QDateTime::currentDateTime().offsetFromUtc() / 60, TimeSeparator()));
}

void MakeNotePane(QLabel& pane) {
    pane.setTextFormat(Qt::PlainText);
    pane.setContentsMargins(6, 1, 6, 1);
    QFont bold = pane.font();
    bold.setBold(true);
    pane.setFont(bold);
    pane.hide();
}
