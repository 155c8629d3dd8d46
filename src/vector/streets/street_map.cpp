/*
 * Shows street maps by having a hidden control draw a picture for each extent and painting that
 * picture into a window, page or export. Open makes the control, hands it the data folders, reads
 * its coverage and then shows the stored view. ShowArea fits a wanted area to the window, has it
 * rendered and adopts the extent that the control reports, so that picture and projection agree.
 * Extents are in the control's datum, and the plane converts WGS84 positions to and from it. The
 * window's picture is cached, and whatever changes the data, the switches or the datum has to
 * clear it.
 */
#include "vector/streets/street_map.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>

#include <cmath>
#include <limits>

#include "core/crypto/scramble.h"
#include "core/text/encodings.h"
#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/message_box.h"
#include "mapview/ui/query_info_form.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/settings.h"

namespace {

// NaN compares unequal even to itself, so this mark has to be tested with std::isnan, as Limited
// does.
constexpr double Unchanged = std::numeric_limits<double>::quiet_NaN();
/// The least latitude span of a view, per pixel of its height.
constexpr double LeastSpanPerPixel = 1e-6;
/// The query needs streets to be told apart.
constexpr double MostQueryDegreesPerPixel = 0.0002;
/// A page or picture is rendered at most this many pixels wide or high, and stretched beyond.
constexpr int MostRenderedSide = 4096;
constexpr QRgb ControlColor = 0xC0C0C0;
constexpr int QueryPopupOffset = 8;
// Sixty minutes of arc at 1,852 metres each.
constexpr double MetresPerDegreeOfLatitude = 111'120;

// AutoQuery has no row, because the control's own is switched off and the map answers hovering
// itself. Loading, saving and setting therefore treat that option apart from these tables.
constexpr TStreetSwitch UsSwitches[] = {
    {TStreetOption::Air, "Load_Air", "LoadAir"},
    {TStreetOption::City, "Load_City", "LoadCity"},
    {TStreetOption::County, "Load_County", "LoadCounty"},
    {TStreetOption::Highway, "Load_Highway", "LoadHighway"},
    {TStreetOption::Hydro, "Load_Hydro", "LoadHydro"},
    {TStreetOption::Landmark, "Load_Landmark", "LoadLandmark"},
    {TStreetOption::State, "Load_State", "LoadState"},
    {TStreetOption::ShadeCounty, "Shade_Cnty", "ShadeCounty"},
    {TStreetOption::ShadeMcd, "Shade_Mcd", "ShadeMcd"},
    {TStreetOption::ShadePlace, "Shade_Plc", "ShadePlc"},
    {TStreetOption::ShadeState, "Shade_State", "ShadeState"},
};

// Options without a row here are not offered in the dialog, and SetOptions ignores them.
constexpr TStreetSwitch SaSwitches[] = {
    {TStreetOption::City, "Load_City", "LoadCity"},    {TStreetOption::Highway, "Load_Highway", "LoadHighway"},
    {TStreetOption::Hydro, "Load_Hydro", "LoadHydro"}, {TStreetOption::Landmark, "Load_Landmark", "LoadLandmark"},
    {TStreetOption::State, "Load_State", "LoadState"},
};

/// Longitude is x and latitude y, both in the control's datum.
class TStreetPlane : public TMapPlane {
public:
    // Both arguments are copied, so a new datum or coverage needs a new plane. Projections handed
    // out earlier share the old plane and stay consistent with it.
    TStreetPlane(const TDatum& datum, const TLatLongBox& coverage) : datum_(datum), coverage_(coverage) {}

    std::optional<QPointF> ToPlane(const TLatLong& position) const override {
        const TLatLong local = datum_.IsWGS84() ? position : datum_.FromWGS84(position);
        // One test serves both numbers: the sum is not finite as soon as either is NaN or
        // infinite.
        if (!std::isfinite(local.Latitude + local.Longitude)) return std::nullopt;
        return QPointF(local.Longitude, local.Latitude);
    }
    std::optional<TLatLong> ToLatLon(const QPointF& point) const override {
        const TLatLong local{point.y(), point.x()};
        const TLatLong position = datum_.IsWGS84() ? local : datum_.ToWGS84(local);
        if (!std::isfinite(position.Latitude + position.Longitude)) return std::nullopt;
        return position;
    }
    bool Contains(const QPointF& point) const override {
        return point.y() >= coverage_.South && point.y() <= coverage_.North && point.x() >= coverage_.West &&
               point.x() <= coverage_.East;
    }
    // The length of a degree from north to south, given for every point alike.
    double MetresPerUnit(const QPointF&) const override { return MetresPerDegreeOfLatitude; }
    bool IsGeographic() const override { return datum_.IsWGS84(); }

private:
    TDatum datum_;
    TLatLongBox coverage_;
};

// The tolerance follows the longer side of the first box: for a box 0.5 degrees across it is 5e-10
// degrees. A NaN edge makes the boxes differ, which leads to a fresh picture rather than a wrong
// reuse.
bool SameBox(const TLatLongBox& a, const TLatLongBox& b) {
    const double tolerance = 1e-9 * std::max(std::abs(a.East - a.West), std::abs(a.North - a.South));
    return std::abs(a.North - b.North) <= tolerance && std::abs(a.South - b.South) <= tolerance &&
           std::abs(a.West - b.West) <= tolerance && std::abs(a.East - b.East) <= tolerance;
}

// The fallback applies to each value by itself, so a view may be pieced together from stored edges
// and fallback edges.
double ReadHexDouble(const Settings& section, const char* name, double fallback) {
    const auto text = section.Find(name);
    return text ? HexToDouble(*text) : fallback;
}

/// Where `limit` is not NaN, it replaces the control's edge.
double Limited(double limit, double edge) {
    return std::isnan(limit) ? edge : limit;
}

}  // namespace

// This reads the form that SaveSettings writes, so the two must change together. When nothing is
// stored, the datum stays as it was constructed.
TDatum StoredStreetDatum(const TStreetMapKind& kind) {
    TDatum datum;
    const QString stored = kind.HasDatum ? AppSettings(kind.Section).ReadString("Datum") : QString();
    if (!stored.isEmpty()) datum.LoadFromString(HexDecodeScrambled(stored, ScrambleKind::ReverseBits));
    return datum;
}

// A limit replaces the edge even where it lies outside it. With limits 73, -170, 17 and NaN, a
// whole of 75, -180, 10 and -60 becomes 73, -170, 17 and -60, and a whole that ends at 70 north
// would still give 73.
TLatLongBox LimitedCoverage(const TStreetMapKind& kind, const TLatLongBox& whole) {
    const TLatLongBox& limits = kind.CoverageLimits;
    return {Limited(limits.North, whole.North), Limited(limits.West, whole.West), Limited(limits.South, whole.South),
            Limited(limits.East, whole.East)};
}

std::unique_ptr<TStreetControl> MakeStreetControl(const TStreetMapKind& kind) {
    auto control = std::make_unique<TStreetControl>(kind.Component);
    control->SetSwitch("Visible", false);
    control->SetSwitch("AutoConfig", false);
    // FitToControl reckons with the same constant. If the two differed, the control would work
    // with other proportions than the fitted area has.
    control->SetNumber("Screen_Aspect", TCvnChicagoMap::ScreenAspect);
    control->SetNumber("Mapmode", 1);
    control->SetNumber("Color", ControlColor);
    control->SetNumber("BevelOuter", 0);
    control->SetNumber("Cursor", -3);
    control->SetSwitch("AutoQuery", false);
    return control;
}

void SetStreetDataFolders(TStreetControl& control, const QString& folder) {
    const QString base = WithTrailingSlash(folder);
    const auto path = [&](TStreetFolder which) {
        const QString name = StreetFolderNames[static_cast<int>(which)];
        // A folder that is not found is still named by its composed path. This happens for folders
        // that the data test skipped, such as Data2.
        return FindPath(base + name).value_or(base + name);
    };
    control.SetText("Path_states", path(TStreetFolder::States));
    control.SetText("Path_data1", path(TStreetFolder::Data1));
    control.SetText("Path_data2", path(TStreetFolder::Data2));
    control.SetText("Path_data3", path(TStreetFolder::Data3));
}

// The kind is kept by reference and must outlive the map, which the static descriptions do. A
// plane is made at once, so that Projection and IsOnMap have one before Open; it relies on datum_
// being declared before plane_.
TCvnChicagoMap::TCvnChicagoMap(const TStreetMapKind& kind, QWidget* parent)
    : TCvnVectorMap(parent), kind_(kind), plane_(std::make_shared<TStreetPlane>(datum_, Coverage)) {
    options_[static_cast<int>(TStreetOption::AutoQuery)] = kind.AutoQueryDefault;
}

TCvnChicagoMap::~TCvnChicagoMap() {
    // Open sets the flag as its last step. A map whose opening failed may have no control, and
    // must not overwrite the stored view and switches.
    if (!opened_) return;
    try {
        SaveSettings();
    } catch (const ECorvane&) {
        // The control is going anyway; the next run starts from its whole coverage.
    }
}

// The order matters. The data folders are set before the whole view is read, the coverage and
// datum are known before the plane is built, and the switches are loaded before ShowArea draws the
// first picture.
void TCvnChicagoMap::Open(const TMapSource& source) {
    control_ = MakeStreetControl(kind_);
    datum_ = StoredStreetDatum(kind_);
    FindData(source);

    control_->ShowWhole();
    const TLatLongBox whole = control_->GetView();
    Coverage = LimitedCoverage(kind_, whole);
    plane_ = std::make_shared<TStreetPlane>(datum_, Coverage);
    LoadSettings();

    const Settings section = AppSettings(kind_.Section);
    // On a first run all four values are missing and the whole view is used. ShowArea still fits
    // the result to the window and moves it into the coverage, so old numbers need no check here.
    const TLatLongBox stored{ReadHexDouble(section, "North", whole.North), ReadHexDouble(section, "West", whole.West),
                             ReadHexDouble(section, "South", whole.South), ReadHexDouble(section, "East", whole.East)};
    Title = Translate(kind_.Title);
    ShowArea(stored);
    // A position off the map leaves the stored view as it is.
    if (source.Position && IsOnMap(*source.Position)) CenterOn(*source.Position);
    // The path is stored even when it is empty; an empty setting lets the next Open search the
    // volumes, unless its source names a path.
    AppSettings("Map").WriteString(kind_.PathSetting, DataPath());
    opened_ = true;
}

// The source's path goes before the stored one. A folder from either that fails the test leads
// straight to the dialog, since the volume search runs only when no folder was given at all.
void TCvnChicagoMap::FindData(const TMapSource& source) {
    QString given = AppSettings("Map").ReadString(kind_.PathSetting);
    // A file is taken for the marker, which lies one level below the data folder:
    // "D:/USAMaps/States/56.zp4" gives "D:/USAMaps".
    if (QFileInfo(source.Path).isFile()) {
        QDir states = QFileInfo(source.Path).dir();
        states.cdUp();
        given = states.path();
    } else if (QFileInfo(source.Path).isDir()) {
        given = source.Path;
    }
    if (!given.isEmpty()) {
        if (HoldsStreetData(given, kind_.PathSkips, kind_.MarkerFile)) UseDataPath(given);
    } else {
        TStreetFolderSkips skips = kind_.PathSkips;
        skips[static_cast<int>(TStreetFolder::Data2)] = true;
        if (const auto found = SearchStreetData(kind_.DataFolder, skips, kind_.MarkerFile)) UseDataPath(*found);
    }
    if (!DataPath().isEmpty()) return;
    TFindMapDataDlg dialog(this);
    dialog.SubFolder = kind_.DataFolder;
    dialog.Skips = kind_.PathSkips;
    // The map is opened under the wait cursor, which the user's choice should not wear.
    PushCursor(Qt::ArrowCursor);
    const bool found = dialog.Execute();
    PopCursor();
    if (found) UseDataPath(dialog.FoundFolder);
}

// The control must exist already. The cached picture was drawn from the former folder and is
// dropped, because RenderWindow compares only area and size.
void TCvnChicagoMap::UseDataPath(const QString& path) {
    MapFileName = QDir::cleanPath(path);
    SetStreetDataFolders(*control_, MapFileName);
    rendered_ = {};
}

void TCvnChicagoMap::LoadSettings() {
    const Settings section = AppSettings(kind_.Section);
    for (const TStreetSwitch& option : kind_.Switches) {
        // The control's present value is the default, so a first run keeps whatever the component
        // starts with. The value goes to both the control and options_, which have to stay alike.
        const bool on = section.ReadBool(option.SettingName, control_->GetSwitch(option.Property));
        control_->SetSwitch(option.Property, on);
        options_[static_cast<int>(option.Option)] = on;
    }
    options_[static_cast<int>(TStreetOption::AutoQuery)] = section.ReadBool("AutoQuery", kind_.AutoQueryDefault);
}

// The view is written in the control's datum, without conversion. AutoQuery comes from options_,
// because the control's own switch is held off.
void TCvnChicagoMap::SaveSettings() const {
    const Settings section = AppSettings(kind_.Section);
    for (const TStreetSwitch& option : kind_.Switches) {
        section.WriteBool(option.SettingName, control_->GetSwitch(option.Property));
    }
    section.WriteBool("AutoQuery", options_[static_cast<int>(TStreetOption::AutoQuery)]);
    const TLatLongBox& view = Extent();
    section.WriteString("North", DoubleToHex(view.North));
    section.WriteString("South", DoubleToHex(view.South));
    section.WriteString("East", DoubleToHex(view.East));
    section.WriteString("West", DoubleToHex(view.West));
    // The map writes back the datum it holds. After the preferences have stored another one,
    // ReloadDatum has to run before the map closes, or the old datum would replace it.
    if (kind_.HasDatum)
        section.WriteString("Datum", HexEncodeScrambled(datum_.SaveToString(), ScrambleKind::ReverseBits));
}

// The extent and coverage keep their numbers; what changes is where WGS84 positions fall among
// them, so the plane is rebuilt.
void TCvnChicagoMap::ReloadDatum() {
    if (!kind_.HasDatum) return;
    datum_ = StoredStreetDatum(kind_);
    plane_ = std::make_shared<TStreetPlane>(datum_, Coverage);
    rendered_ = {};
    ViewChanged();
    Redraw();
}

// The control must exist. Only options that the kind's table lists are taken over, along with
// AutoQuery.
void TCvnChicagoMap::SetOptions(const TStreetOptions& options) {
    for (const TStreetSwitch& option : kind_.Switches) {
        const bool on = options[static_cast<int>(option.Option)];
        control_->SetSwitch(option.Property, on);
        options_[static_cast<int>(option.Option)] = on;
    }
    const int autoQuery = static_cast<int>(TStreetOption::AutoQuery);
    options_[autoQuery] = options[autoQuery];
    rendered_ = {};
    Redraw();
}

// Longitude grows to the right and latitude upwards, hence the negative y scale. With 10 to 11
// east across 500 pixels, longitude 10.5 lands at 10.5 * 500 - 10 * 500 = 250. With 50 north at
// the top and 49 at the bottom of 400 pixels, latitude 49.75 lands at 100. A window without size
// counts as one pixel, which keeps the scales above zero.
TMapProjection TCvnChicagoMap::Projection() const {
    const TLatLongBox& view = Extent();
    const double xScale = std::max(width(), 1) / (view.East - view.West);
    const double yScale = std::max(height(), 1) / (view.North - view.South);
    return {plane_, QTransform(xScale, 0, 0, -yScale, -view.West * xScale, view.North * yScale), rect(),
            static_cast<double>(logicalDpiX())};
}

bool TCvnChicagoMap::IsOnMap(const TLatLong& position) const {
    const auto point = IsValidLatLong(position) ? plane_->ToPlane(position) : std::nullopt;
    return point && plane_->Contains(*point);
}

// The area grows about its middle along one axis until it has the window's proportions, so nothing
// asked for is cut off before the shift into the coverage. The corners may come in either order.
TLatLongBox TCvnChicagoMap::FitToControl(TLatLongBox area) const {
    if (area.North < area.South) std::swap(area.North, area.South);
    if (area.East < area.West) std::swap(area.East, area.West);
    const double width = std::max(this->width(), 1);
    const double height = std::max(this->height(), 1);

    // In a window 500 pixels high the least span is 0.0005 degrees. Two equal corners therefore
    // still give a view with some height, from which the width is then derived.
    const double least = height * LeastSpanPerPixel;
    if (area.North - area.South < least) {
        area.North = (area.North + area.South + least) / 2;
        area.South = area.North - least;
    }
    // In a window of 1000 by 500 pixels, an area 2 degrees wide and 0.5 high compares 0.5 with 0.5
    // / 1.7 = 0.29 and is made 0.85 degrees high. One 2 degrees high compares 0.5 with 1.18 and is
    // widened to about 4.7 degrees. An area without width must take the second branch, as the
    // ratio would divide by zero.
    if (area.East != area.West &&
        height / width >= (area.North - area.South) / ((area.East - area.West) * ScreenAspect)) {
        const double half = ScreenAspect * ((area.East - area.West) / width * height) / 2;
        const double middle = (area.North + area.South) / 2;
        area.North = middle + half;
        area.South = middle - half;
    } else {
        const double half = (area.North - area.South) / height * width / ScreenAspect / 2;
        const double middle = (area.East + area.West) / 2;
        area.East = middle + half;
        area.West = middle - half;
    }

    const auto shift = [](double& low, double& high, double by) {
        low += by;
        high += by;
    };
    // The shifts keep the size, so an area larger than the coverage still sticks out. The later
    // shift wins, which lines up the north and west edges. With a coverage from 17 to 73,
    // latitudes 10 to 70 first become 17 to 77 and then 13 to 73.
    if (area.South < Coverage.South) shift(area.South, area.North, Coverage.South - area.South);
    if (area.North > Coverage.North) shift(area.South, area.North, Coverage.North - area.North);
    if (area.East > Coverage.East) shift(area.West, area.East, Coverage.East - area.East);
    if (area.West < Coverage.West) shift(area.West, area.East, Coverage.West - area.West);
    return area;
}

TCvnChicagoMap::TRendered TCvnChicagoMap::Render(const TLatLongBox& area, QSize size) {
    if (DataPath().isEmpty()) {
        // The data may be on a disc that has been put in since.
        TStreetFolderSkips skips = kind_.PathSkips;
        skips[static_cast<int>(TStreetFolder::Data2)] = true;
        if (const auto found = SearchStreetData(kind_.DataFolder, skips, kind_.MarkerFile)) {
            UseDataPath(*found);
            AppSettings("Map").WriteString(kind_.PathSetting, DataPath());
        }
    }
    control_->SetViewSize(size);
    control_->SetExtent(area);
    // The view is read back after size and extent are set, since the control may show another area
    // than the one asked for.
    const TLatLongBox shown = control_->GetView();
    return {area, size, shown, control_->Draw(size)};
}

// The extent becomes the area shown, not the one asked for, so the paint after ShowArea asks with
// Shown and must find the same picture. The reference points into the cache and holds only until
// the next change to it.
const TCvnChicagoMap::TRendered& TCvnChicagoMap::RenderWindow(const TLatLongBox& area) {
    const QSize size = this->size().expandedTo({1, 1});
    const bool same = rendered_.Size == size && (SameBox(area, rendered_.Asked) || SameBox(area, rendered_.Shown));
    if (!same || rendered_.Picture.isNull()) rendered_ = Render(area, size);
    return rendered_;
}

void TCvnChicagoMap::ShowArea(const TLatLongBox& area) {
    // Without a control there is nothing to fit or render, and the base takes the area as it is.
    if (!control_) return TCvnVectorMap::ShowArea(area);
    fittedSize_ = size();
    TCvnVectorMap::ShowArea(RenderWindow(FitToControl(area)).Shown);
}

// Used after the control has moved its own view. That view is taken without FitToControl, and is
// read first because rendering sets the control's extent anew. The cache is cleared so that the
// picture is drawn again even if the area is unchanged.
void TCvnChicagoMap::AdoptControlView() {
    const TLatLongBox view = control_->GetView();
    rendered_ = {};
    fittedSize_ = size();
    TCvnVectorMap::ShowArea(RenderWindow(view).Shown);
}

void TCvnChicagoMap::PaintMap(QPainter& painter, const TMapProjection& projection) {
    if (!control_) {
        painter.fillRect(projection.Viewport(), palette().button());
        return;
    }
    const QRectF plane = projection.VisiblePlaneRect();
    // The plane's y is latitude, so the rectangle's bottom, its greatest y, is the north edge.
    const TLatLongBox area{plane.bottom(), plane.left(), plane.top(), plane.right()};
    // Written as a negation so that NaN edges are turned away as well as empty areas.
    if (!(area.North > area.South && area.East > area.West)) return;
    QSize size = projection.Viewport().size().toSize().expandedTo({1, 1});
    // A page of 8000 by 6000 pixels is rendered at 4096 by 3072. A very thin strip can lose its
    // short side to rounding, which is why the size is raised to one pixel again before rendering.
    if (std::max(size.width(), size.height()) > MostRenderedSide)
        size.scale(MostRenderedSide, MostRenderedSide, Qt::KeepAspectRatio);
    // Only the window's own view goes through the cache. Any other picture is rendered apart and
    // leaves the cached one in place, though it does move the control's extent.
    const bool window = size == this->size() && SameBox(area, Extent());
    const TRendered fresh = window ? TRendered{} : Render(area, size.expandedTo({1, 1}));
    const TRendered& rendered = window ? RenderWindow(area) : fresh;
    const TLatLongBox& shown = rendered.Shown;
    // The picture is placed by the area it shows rather than the one asked for, so streets stay
    // under their coordinates when the two differ.
    const QRectF target =
        projection.PlaneToDevice().mapRect(QRectF(QPointF(shown.West, shown.South), QPointF(shown.East, shown.North)));
    const QPainter::RenderHints hints = painter.renderHints();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, target.size().toSize() != rendered.Picture.size());
    painter.drawImage(target, rendered.Picture);
    painter.setRenderHints(hints);
}

// The corners are WGS84 and may be any two opposite ones. North and west are sorted out after
// conversion, and the view stays put if either corner cannot be converted.
void TCvnChicagoMap::ZoomToArea(const TLatLong& corner1, const TLatLong& corner2) {
    const auto first = plane_->ToPlane(corner1);
    const auto second = plane_->ToPlane(corner2);
    if (!first || !second) return;
    ShowArea({std::max(first->y(), second->y()), std::min(first->x(), second->x()), std::min(first->y(), second->y()),
              std::max(first->x(), second->x())});
}

void TCvnChicagoMap::ShowWholeMap() {
    if (!control_) return;
    control_->ShowWhole();
    AdoptControlView();
}

void TCvnChicagoMap::ShowStreetLookup() {
    if (!control_) return;
    // The control may last have drawn a page or an overview, so it is given the window's size and
    // extent again before the dialog works from its view.
    control_->SetViewSize(size().expandedTo({1, 1}));
    control_->SetExtent(Extent());
    control_->ShowFindDialog();
    AdoptControlView();
}

void TCvnChicagoMap::ShowMapSettings() {
    if (!control_) return;
    // Another map may take this one's place while the dialog is up: the dialog belongs to the main window, and works
    // on its own copy of the switches.
    const QPointer<TCvnChicagoMap> self(this);
    TCvnCMOptionsDialog dialog(window());
    dialog.Offered = {};
    for (const TStreetSwitch& option : kind_.Switches) {
        dialog.Options[static_cast<int>(option.Option)] = options_[static_cast<int>(option.Option)];
        dialog.Offered[static_cast<int>(option.Option)] = true;
    }
    const int autoQuery = static_cast<int>(TStreetOption::AutoQuery);
    dialog.Options[autoQuery] = options_[autoQuery];
    dialog.Offered[autoQuery] = true;
    // The pointer is tested after the dialog has closed, because the map may have been destroyed
    // meanwhile. No member may be touched before that test.
    if (dialog.Execute() && self) SetOptions(dialog.Options);
}

// The answer is split at tabs: the first field is the main line, the third a detail, and the
// second goes unused. "Main St", "x" and "Springfield" give two lines, while "N/A" as the third
// leaves just "Main St". An answer without a tab or with an empty first field counts as none.
QString TCvnChicagoMap::QueryText(const TLatLong& position) {
    const auto point = control_ ? plane_->ToPlane(position) : std::nullopt;
    if (!point) return {};
    const QString answer = control_->Query({point->y(), point->x()}, kind_.QueryRadius);
    if (!answer.contains('\t')) return {};
    const QStringList fields = answer.split('\t');
    QString detail = fields.value(2);
    if (detail.compare("N/A", Qt::CaseInsensitive) == 0) detail.clear();
    if (fields.value(0).isEmpty()) return {};
    return detail.isEmpty() ? fields.value(0) : fields.value(0) + "\r\n" + detail;
}

void TCvnChicagoMap::HoverElapsed(const QPoint& point) {
    if (!control_ || !options_[static_cast<int>(TStreetOption::AutoQuery)] || !rect().contains(point)) return;
    const TLatLongBox& view = Extent();
    // At 0.0002 degrees per pixel, a window 800 pixels wide answers hovering only while it shows
    // at most 0.16 degrees of longitude.
    if ((view.East - view.West) / std::max(width(), 1) > MostQueryDegreesPerPixel) return;
    const auto position = Projection().ToLatLon(point);
    if (!position) return;
    QString text;
    if (!ReportErrors([&] { text = QueryText(*position); }) || text.isEmpty()) return;
    // The form is made on first need and reused. It is a child of the map, and so goes with it.
    if (!queryForm_) queryForm_ = new TCvnQueryInfoForm(this);
    queryForm_->ShowText(text);
    const QPoint global = mapToGlobal(point);
    // The form's right edge lies left of the cursor. Its width is read after the text has been
    // set.
    queryForm_->move(global.x() - queryForm_->width() - QueryPopupOffset, global.y() + QueryPopupOffset);
    queryForm_->show();
}

void TCvnChicagoMap::HoverEnded() {
    if (queryForm_) queryForm_->hide();
}

// Keeps the centre and the degrees per pixel: 1 degree over 500 pixels becomes 1.2 degrees over
// 600. Nothing happens before a first view has been set. A window shrunk to nothing leaves
// fittedSize_ alone, so the scale survives until the window has a size again.
void TCvnChicagoMap::resizeEvent(QResizeEvent* event) {
    TCvnVectorMap::resizeEvent(event);
    const QSize before = fittedSize_;
    if (!control_ || before.width() <= 0 || before.height() <= 0 || size().isEmpty() || before == size()) return;
    const TLatLongBox& view = Extent();
    const double halfLatitude = (view.North - view.South) / before.height() * height() / 2;
    const double halfLongitude = (view.East - view.West) / before.width() * width() / 2;
    const double latitude = (view.North + view.South) / 2;
    const double longitude = (view.East + view.West) / 2;
    ShowArea({latitude + halfLatitude, longitude - halfLongitude, latitude - halfLatitude, longitude + halfLongitude});
}

// The skips follow the order of TStreetFolder, and the limits run north, west, south, east. Here
// the east edge is left to the control.
const TStreetMapKind TCvnUSAMap::Description{
    .Component = "MapPro40",
    .Section = "USAStreets",
    .PathSetting = "USStreetsPath",
    .DataFolder = "USAMaps",
    .MarkerFile = "States/56.zp4",
    .PathSkips = {false, false, false, false},
    .Switches = UsSwitches,
    .AutoQueryDefault = false,
    .QueryRadius = 3000,
    .CoverageLimits = {73.0, -170.0, 17.0, Unchanged},
    .HasDatum = false,
    .Title = TText{"Streets.UsTitle", "USA Streets"},
    .PseudoPath = PseudoPath,
};

TCvnUSAMap::TCvnUSAMap(QWidget* parent) : TCvnChicagoMap(Description, parent) {}

// A folder without Data2 is accepted here, and the coverage is the control's own on all four
// sides.
const TStreetMapKind TCvnSAMap::Description{
    .Component = "SMAP",
    .Section = "SouthAfrica",
    .PathSetting = "SAStreetsPath",
    .DataFolder = "SMap",
    .MarkerFile = "States/72.zpx",
    .PathSkips = {false, true, false, false},
    .Switches = SaSwitches,
    .AutoQueryDefault = true,
    .QueryRadius = 1000,
    .CoverageLimits = {Unchanged, Unchanged, Unchanged, Unchanged},
    .HasDatum = true,
    .Title = TText{"Streets.SaTitle", "SA Streets"},
    .PseudoPath = PseudoPath,
};

TCvnSAMap::TCvnSAMap(QWidget* parent) : TCvnChicagoMap(Description, parent) {}
