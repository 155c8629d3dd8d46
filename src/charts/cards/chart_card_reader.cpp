/*
 * Opens an electronic chart through the Sv2 and CvnSv2 library calls, draws it into a Qt painter,
 * converts between view pixels and positions, and collects the features, ports, stations and
 * services found around a point. Constructing a reader loads the terrain and chart libraries;
 * after that come OpenChart, SetViewSize and CenterAt, then Render or the queries. The pixel
 * offset set by CenterAt is shared by drawing and by both screen conversions. Display options are
 * kept in members, so that OpenChart or Draw can send them to the library again. Query calls are
 * handed the reader itself, and their results stay in its lists until the next query or clear.
 */
#include "charts/cards/chart_card_reader.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "charts/cards/chart_card_library.h"
#include "core/time/local_time.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/stored_text.h"

namespace {

// Root of the stored options; the aerial photo settings and the query exclusions are read from
// subkeys of it.
const QString SelvarinKey = R"(Software\Corvane\Corvane45\Selvarin)";

struct TLayerGroupTable {
    const char* Name;
    std::vector<std::pair<int, int>> Ranges;
};

// Inclusive code ranges for each named group. The position in this table is the index that
// SetLayerVisible takes, so reordering rows changes what callers switch. The array has one row
// fewer than the group count, because the last group is computed.
const TLayerGroupTable LayerGroupTable[ChartCardLayerGroupCount - 1] = {
    {"Anchorage area", {{12, 15}}},
    {"Annotation text", {{16, 19}}},
    {"Buildings and settlements", {{20, 23}, {132, 135}}},
    {"Cables", {{24, 27}}},
    {"Control points", {{28, 31}}},
    {"Cultural features", {{32, 35}}},
    {"Depth contours", {{36, 37}}},
    {"Depth soundings", {{140, 143}, {112, 115}}},
    {"Land marks", {{64, 67}}},
    {"Military and restricted areas", {{80, 83}, {116, 119}}},
    {"Nature of seabed", {{84, 87}}},
    {"Navaids", {{88, 91}}},
    {"Obstructions, rocks ", {{92, 95}, {124, 127}, {176, 179}}},
    {"Offshore structures", {{96, 99}}},
    {"Pipelines", {{100, 103}}},
    {"Depth areas", {{38, 39}}},
    {"Railways and roads", {{108, 111}, {120, 123}}},
    {"Tracks, routes and water lines", {{44, 47}, {148, 151}, {172, 175}}},
    {"Transportation", {{152, 155}}},
    {"Unsurveyed areas", {{156, 159}}},
    {"Vegetation", {{164, 167}}},
    {"Waste areas", {{168, 171}}},
    {"Ports", {{104, 107}}},
    {"Tides", {{144, 147}}},
    {"Currents", {{144, 147}}},
    {"Services", {{128, 131}}},
    {"Panoramic Photos", {{184, 187}}},
};

// Codes 0 to 3 lie below this and end up in no group, so Draw does not switch them.
constexpr int FirstGroupedCode = 4;
constexpr int InfoNameSize = 256;

// Cuts one fixed 256-byte field out of the chart information block. The text ends at the first
// zero byte, or fills the whole field when there is none; a block too short for the field gives an
// empty string.
QString InfoText(const QByteArray& info, int offset) {
    if (info.size() < offset + InfoNameSize) return {};
    const QByteArray field = info.mid(offset, InfoNameSize);
    return FromAnsi(field.left(field.indexOf('\0') < 0 ? field.size() : field.indexOf('\0')));
}

/// Halves to even, as everywhere in the program.
int RoundToInt(double value) {
    // With the default floating-point rounding mode, 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(value));
}

// A missing value, text that is not a whole decimal number and a number too large for int all give
// nullopt, so callers simply keep their default.
std::optional<int> StoredInt(const Settings& key, const QString& name) {
    const auto text = key.Find(name);
    if (!text) return std::nullopt;
    bool ok = false;
    const int value = text->trimmed().toInt(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// Collects the data of the values under the key; their names serve just to find them. A missing
// key gives an empty list.
QStringList StoredTexts(const Settings& key) {
    QStringList texts;
    if (!key.Exists()) return texts;
    for (const QString& name : key.ValueNames()) {
        if (const auto text = key.Find(name)) texts << *text;
    }
    return texts;
}

}  // namespace

TChartCardLayerGroups ChartCardLayerGroups() {
    TChartCardLayerGroups groups;
    std::vector<bool> grouped(256, false);
    for (int i = 0; i < ChartCardLayerGroupCount - 1; ++i) {
        groups[i] = {LayerGroupTable[i].Name, true, {}};
        for (const auto& [first, last] : LayerGroupTable[i].Ranges) {
            for (int code = first; code <= last; ++code) {
                groups[i].Codes.push_back(static_cast<std::uint8_t>(code));
                // Marking a code twice is harmless: 144 to 147 belong to both Tides and Currents,
                // and each of the two groups gets its own copy.
                grouped[code] = true;
            }
        }
    }
    TCvnSlvLayerData& other = groups[ChartCardLayerGroupCount - 1];
    other = {"Other", true, {}};
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and never reach 256.
    // Codes 40 to 43, for example, are in no row of the table and so land here.
    for (int code = FirstGroupedCode; code < 256; ++code) {
        if (!grouped[code]) other.Codes.push_back(static_cast<std::uint8_t>(code));
    }
    return groups;
}

TAerialPhotoSettings StoredAerialPhotoSettings() {
    TAerialPhotoSettings settings;
    const Settings key(SelvarinKey + R"(\Aerial Photography)");
    if (const auto mode = StoredInt(key, "Mode"); mode && *mode >= 0 && *mode <= 2) settings.Mode = *mode;
    // Stored as a percentage and used as a fraction: 75 becomes 0.75, while 101 is ignored and the
    // default 1.0 stays.
    if (const auto blend = StoredInt(key, "Blending"); blend && *blend >= 0 && *blend <= 100) {
        settings.Blend = *blend / 100.0;
    }
    return settings;
}

// Ties loading to object lifetime. If loading throws, the hold was never constructed and its
// destructor does not run; if the reader's constructor fails later, the hold is destroyed and the
// library is unloaded.
TCvnSelvarinMap::TLibraryHold::TLibraryHold() {
    LoadChartCardLibrary();
}

TCvnSelvarinMap::TLibraryHold::~TLibraryHold() {
    UnloadChartCardLibrary();
}

TCvnSelvarinMap::TCvnSelvarinMap() : terrain_(std::make_unique<TChartCardTerrainHold>()) {
    // Must come before ClearAll, which already calls the library to set the time offset.
    library_ = std::make_unique<TLibraryHold>();
    ClearAll();
}

TCvnSelvarinMap::~TCvnSelvarinMap() {
    // An exception that left the destructor would end the program. The members go afterwards in
    // reverse order of declaration: the result lists first, then the chart library, then the
    // terrain library.
    try {
        ClearAll();
    } catch (const ECorvane&) {
        // A library without its entry points has nothing to clear.
    }
}

// Resets the view, the time offset and the query results, but leaves the chart path, colour
// scheme, layers and aerial photo options alone. With an empty view rectangle Render draws no
// chart until SetViewSize is called again, and the zeroed information block makes the chart texts
// empty.
void TCvnSelvarinMap::ClearAll() {
    timeOffsetAccepted_ = false;
    ApplyPcTimeZone();
    rotation_ = 0;
    viewRect_ = {};
    offset_ = {};
    sortMode_ = PortSortMode::Unsorted;
    chartInfo_ = QByteArray(CvnSv2ChartInfoSize, '\0');
    ClearQueryResults();
}

bool TCvnSelvarinMap::OpenChart(const QString& path) {
    // The exclusions are read again for each chart, so stored changes apply from the next open.
    // This and the clearing below happen even if the library then refuses the chart.
    LoadQueryExclusions();
    ClearQueryResults();
    if (Sv2LoadEChart(path) != 1) return false;
    chartPath_ = path;
    Sv2GetNumberOfMaps();
    Sv2SetNoOfDepthTints(3);
    Sv2SetDepthAreaFillMode(0);
    Sv2SetSafetyContourValue(5.0);
    OpenTerrain(path);
    // The pilot book counts as present when a folder named PB lies beside the chart; a plain file
    // of that name does not count.
    const auto pilotBook = FindPath(WithTrailingSlash(FolderOf(path)) + "PB");
    pilotBook_ = pilotBook && QFileInfo(*pilotBook).isDir();
    Sv2SetAerialphotoMode(aerial_.Mode);
    Sv2SetAerialphotoBlend(-1, aerial_.Blend);
    ReadChartInfo();
    // Keeps what the library reports after the 5.0 set above; SetDepthTints later puts this value
    // back.
    safetyContour_ = GetSafetyContour();
    SetOverzoom(1);
    Sv2SetNoOfDepthTints(3);
    Sv2SetDepthAreaFillMode(0);
    // SetColourScheme does nothing when the scheme is unchanged, so the kept scheme has to be
    // applied here for each newly opened chart.
    if (colourScheme_ >= 2) {
        Sv2SetColoursToUSA();
    } else {
        Sv2SetColoursToBA();
    }
    ReadChartInfo();
    RegisterChartCardCallbacks();
    // The library may have turned the offset down earlier, for instance when the reader was
    // constructed, so it is offered again now that a chart is loaded.
    if (!timeOffsetAccepted_) timeOffsetAccepted_ = Sv2SetLocalTimeOffSet(timeOffset_) == 1;
    return true;
}

// Terrain is optional: each missing piece ends the method quietly and the chart still opens. The
// folder is scanned first, even when no 3D folder exists.
void TCvnSelvarinMap::OpenTerrain(const QString& path) {
    TChartCardTerrain* terrain = GetChartCardTerrain();
    if (!terrain || !terrain_) return;
    const QString folder = WithTrailingSlash(FolderOf(path));
    terrain->ScanDatasets(folder);
    const auto terrainFolder = FindPath(folder + "3D");
    if (!terrainFolder || !QFileInfo(*terrainFolder).isDir()) return;
    auto texture = FindPath(ChangeExtension(path, ".dds"));
    // The fallback joins the first five characters of the file name to a fixed ending: for 12345B
    // the first try is 12345B.dds and the second 123451A.dds.
    if (!texture) texture = FindPath(folder + FileNameOf(path).left(5) + "1A.dds");
    if (!texture) return;
    if (terrain->OpenDataset(*texture)) terrain->SetDataPath(WithTrailingSlash(*terrainFolder));
}

void TCvnSelvarinMap::ReadChartInfo() {
    TSv2ChartTexts texts;
    Sv2GetChartInformation(texts);
    CvnSv2GetChartInfo(chartInfo_);
}

// The four texts are 256-byte fields laid end to end from byte 4, hence the offsets 4, 260, 516
// and 772 in these getters.
QString TCvnSelvarinMap::ChartDescription() const {
    return InfoText(chartInfo_, 4);
}

QString TCvnSelvarinMap::ChartCode() const {
    return InfoText(chartInfo_, 260);
}

QString TCvnSelvarinMap::ChartName() const {
    return InfoText(chartInfo_, 516);
}

QString TCvnSelvarinMap::ChartManufacturer() const {
    return InfoText(chartInfo_, 772);
}

std::int32_t TCvnSelvarinMap::GetChartExtents(TSv2ExtentBox& box) {
    // Restores the presets first, so that a reused box cannot show an earlier chart's edges where
    // the library writes nothing. The call takes south, west, north, east, which is not the order
    // of the struct's fields.
    box = {};
    return Sv2GetChartExtents(box.South, box.West, box.North, box.East);
}

// The view.

std::int32_t TCvnSelvarinMap::SetViewSize(int width, int height) {
    const std::int32_t result = Sv2SetViewSize(width, height);
    viewRect_ = QRect(0, 0, width, height);
    return result;
}

bool TCvnSelvarinMap::CenterAt(const TLatLong& position) {
    Sv2CenterAtPosition(position.Longitude, position.Latitude);
    int x = 0, y = 0;
    LatLongToChartPixel(position, x, y);
    // Makes up the difference between where the library put the position and the middle of the
    // view. In an 800 by 600 view, a position at chart pixel (390, 310) gives the offset (10,
    // -10), and LatLongToScreen then returns (400, 300).
    offset_ = {GetViewWidth() / 2 - x, GetViewHeight() / 2 - y};
    return true;
}

std::int32_t TCvnSelvarinMap::LatLongToChartPixel(const TLatLong& position, int& x, int& y) const {
    x = y = 0;
    return Sv2GeographicPositionToPixel(position.Longitude, position.Latitude, x, y);
}

std::int32_t TCvnSelvarinMap::LatLongToScreen(const TLatLong& position, int& x, int& y) const {
    const std::int32_t result = LatLongToChartPixel(position, x, y);
    // A negative result means failure; the coordinates then stay without the offset.
    if (result >= 0) {
        x += offset_.x();
        y += offset_.y();
    }
    return result;
}

std::int32_t TCvnSelvarinMap::ScreenToLatLong(int x, int y, TLatLong& position) const {
    position = {-90, -360};
    // Reverses LatLongToScreen: with the offset (10, -10), screen point (400, 300) becomes chart
    // pixel (390, 310). Library calls take longitude before latitude, the opposite of TLatLong.
    return Sv2PixelToGeographicPosition(x - offset_.x(), y - offset_.y(), position.Longitude, position.Latitude);
}

TLatLong TCvnSelvarinMap::GetViewCentre() const {
    TLatLong centre;
    ScreenToLatLong(GetViewWidth() / 2, GetViewHeight() / 2, centre);
    return centre;
}

void TCvnSelvarinMap::SetRotation(double degrees) {
    // The library gets whole degrees while GetRotation returns the exact value: 12.5 is sent as 12
    // but kept as 12.5.
    Sv2SetRotationAngle(RoundToInt(degrees));
    rotation_ = degrees;
}

bool TCvnSelvarinMap::Zoom(int factor) {
    return Sv2ZoomByAFactor(factor) > 0;
}

bool TCvnSelvarinMap::Pan(int dx, int dy) {
    return Sv2Pan(dx, dy) > 0;
}

bool TCvnSelvarinMap::ZoomIn() {
    const double before = GetRange();
    // A zoom that the library accepts but that changes the range by less than one percent counts
    // as no zoom. If the range before was unknown (0), the library's answer alone decides.
    return Zoom(-1) && !IsRangeNear(before);
}

double TCvnSelvarinMap::GetRange() const {
    double range = 0;
    return Sv2GetRange(range) < 0 ? 0 : range;
}

bool TCvnSelvarinMap::IsRangeNear(double range) const {
    // The test for a positive range also prevents a division by zero. A current range of 10.05
    // against 10 differs by 0.005 and counts as near.
    return range > 0 && std::abs(1 - GetRange() / range) < 0.01;
}

bool TCvnSelvarinMap::Draw(QImage& image) {
    if (image.isNull()) return false;
    // Tides and currents share their codes: the later group decides.
    for (const TCvnSlvLayerData& group : layers_) {
        // SetLayerVisible merely records the choice, so all groups are sent before each draw. With
        // Tides (23) hidden and Currents (24) visible, codes 144 to 147 are switched off and then
        // on again.
        for (const std::uint8_t code : group.Codes) Sv2SetLayerOnOrOff(code, group.Visible);
    }
    return Sv2Draw(image) >= 1;
}

void TCvnSelvarinMap::Render(QPainter& painter, bool clearFirst) {
    if (clearFirst) painter.fillRect(viewRect_, background_);
    if (GetViewWidth() <= 0 || GetViewHeight() <= 0) return;
    QImage chart(viewRect_.size(), QImage::Format_RGB32);
    chart.fill(background_);
    // The chart image has no alpha channel and will cover what is under it, so the existing pixels
    // are copied in first. That works when the painter's device is a QImage, which the type check
    // makes certain before the cast; on other devices the background colour is used.
    if (!clearFirst && painter.device() && painter.device()->devType() == QInternal::Image) {
        // This painter must end with the block, before Draw hands the same image to the library.
        QPainter under(&chart);
        // Bitmap column c lands on column c + offset of the canvas, so that is what lies under it.
        under.drawImage(QPoint(0, 0), *static_cast<QImage*>(painter.device()), QRect(offset_, viewRect_.size()));
    }
    if (Draw(chart)) painter.drawImage(offset_, chart);
}

// Display options.

void TCvnSelvarinMap::SetLayerVisible(int index, bool visible) {
    if (index >= 0 && index < ChartCardLayerGroupCount) layers_[index].Visible = visible;
}

void TCvnSelvarinMap::SetColourScheme(int scheme) {
    if (scheme == colourScheme_) return;
    colourScheme_ = scheme;
    Sv2SetDepthAreaFillMode(0);
    // A successful colour change also ends the safety depth display, so a caller that wants it
    // must call SetSafetyDepth again.
    if ((scheme >= 2 ? Sv2SetColoursToUSA() : Sv2SetColoursToBA()) > 0) ClearSafetyDepth();
}

void TCvnSelvarinMap::SetSafetyDepth(double depth) {
    Sv2SetNoOfDepthTints(2);
    Sv2SetDepthAreaFillMode(1);
    Sv2SetSafetyContourValue(depth);
}

// Returns to three tints without the fill mode, but leaves the safety contour at its last value.
void TCvnSelvarinMap::ClearSafetyDepth() {
    Sv2SetNoOfDepthTints(3);
    Sv2SetDepthAreaFillMode(0);
}

void TCvnSelvarinMap::SetDepthTints(int count, const std::vector<std::int32_t>& colours) {
    const bool defaultTints = count == 7 && colours.empty();
    if (!defaultTints && (count < 0 || colours.size() < static_cast<std::size_t>(count))) return;
    ClearSafetyDepth();
    Sv2SetDepthAreaFillMode(0);
    Sv2SetSafetyContourValue(safetyContour_);
}

double TCvnSelvarinMap::GetSafetyContour() const {
    double depth = 0;
    return Sv2GetSafetyContourValue(depth) > 0 ? depth : 0;
}

ChartCardDepthUnits TCvnSelvarinMap::GetDepthUnits() const {
    std::int32_t units = 1;
    if (Sv2GetCurrentUnitsOfMeasure(units) <= 0) return ChartCardDepthUnits::Feet;
    switch (units) {
        case 0:
        case 1: return ChartCardDepthUnits::Metres;
        case 2: return ChartCardDepthUnits::Feet;
        case 3: return ChartCardDepthUnits::Fathoms;
        default: return ChartCardDepthUnits::Other;
    }
}

std::int32_t TCvnSelvarinMap::SetDepthUnits(ChartCardDepthUnits units) {
    switch (units) {
        case ChartCardDepthUnits::Metres: return Sv2SetCurrentUnitsOfMeasure(2);
        case ChartCardDepthUnits::Feet: return Sv2SetCurrentUnitsOfMeasure(3);
        case ChartCardDepthUnits::Fathoms: return Sv2SetCurrentUnitsOfMeasure(4);
        default: throw ECvnSelvarin("Unrecognized depth units.");
    }
}

std::int32_t TCvnSelvarinMap::SetOverzoom(int mode) {
    return Sv2SetOverzoomMode(mode);
}

bool TCvnSelvarinMap::IsOverzoomed() const {
    return Sv2IsOverzoomed() > 0;
}

void TCvnSelvarinMap::SetChartBoundaries(bool show) {
    Sv2SetChartBoundaryDisplayMode(show);
}

void TCvnSelvarinMap::SetLightSectors(bool show) {
    Sv2SetLightSectorDisplayMode(show);
}

void TCvnSelvarinMap::SetAerialPhotoMode(int mode) {
    // Kept as well as sent, because OpenChart sends the mode and blend again for each chart. The
    // stored user settings are not changed.
    aerial_.Mode = mode;
    Sv2SetAerialphotoMode(mode);
}

void TCvnSelvarinMap::SetAerialPhotoBlend(double blend) {
    aerial_.Blend = blend;
    Sv2SetAerialphotoBlend(-1, blend);
}

void TCvnSelvarinMap::GetLogicalPalette(CvnSv2Palette& palette) const {
    CvnSv2GetLogicalPalette(palette);
}

void TCvnSelvarinMap::SetLogicalPalette(const CvnSv2Palette& palette) {
    CvnSv2SetLogicalPalette(palette);
}

bool TCvnSelvarinMap::SetLocalTimeOffset(std::int32_t seconds) {
    timeOffset_ = seconds;
    // Cleared before the call, so that an exception also leaves the offset marked as not accepted
    // and OpenChart tries again.
    timeOffsetAccepted_ = false;
    timeOffsetAccepted_ = Sv2SetLocalTimeOffSet(seconds) == 1;
    return timeOffsetAccepted_;
}

void TCvnSelvarinMap::ApplyPcTimeZone() {
    SetLocalTimeOffset(GetPcUtcOffset());
}

std::int32_t TCvnSelvarinMap::GetPcUtcOffset() {
    const TDateTime now = NowLocal();
    // Local minus UTC time is a fraction of a day: two hours ahead is about 0.08333, which gives
    // 7200 seconds. Rounding removes the floating-point error that plain truncation could turn
    // into 7199. The clock is read once so that both sides use the same moment.
    return static_cast<std::int32_t>(std::lround((now - LocalTimeToUtc(now)) * SecondsPerDay));
}

// Queries.

void TCvnSelvarinMap::QueryFeaturesAt(const TLatLong& position) {
    ClearGeoObjects();
    lastQuery_ = position;
    CvnSv2GetChartObjects(position.Longitude, position.Latitude, this);
    // Points into the list that is about to be filtered, so it is dropped before its object can be
    // destroyed. Filtering waits until the library call has returned, because attributes are
    // delivered separately from their object.
    delivering_ = nullptr;
    std::erase_if(geoObjects_, [this](const std::unique_ptr<TCvnSlvQueryGeoObject>& object) {
        return !KeepQueriedGeoObject(*object);
    });
}

// Matches the whole feature name, ignoring case. Excluded attributes are removed from the object
// itself before the count, so an object left with none is dropped unless objects without
// attributes are to be shown.
bool TCvnSelvarinMap::KeepQueriedGeoObject(TCvnSlvQueryGeoObject& object) const {
    if (excludedFeatures_.contains(object.Name, Qt::CaseInsensitive)) return false;
    object.RemoveExcludedAttrs(excludedAttributes_, excludedValues_);
    return showZeroAttributes_ || object.GetAttrCount() > 0;
}

const TCvnSlvQueryGeoObject* TCvnSelvarinMap::GetGeoObject(int index) const {
    return index >= 0 && index < GetGeoObjectCount() ? geoObjects_[index].get() : nullptr;
}

void TCvnSelvarinMap::ClearQueryResults() {
    ClearGeoObjects();
    ClearPorts();
    ClearTideStations();
    ClearCurrentStations();
    ClearServices();
}

void TCvnSelvarinMap::ClearGeoObjects() {
    delivering_ = nullptr;
    geoObjects_.clear();
}

bool TCvnSelvarinMap::HasHarbourGuides() const {
    return Sv2AreHarbourGuidesPresent() > 0;
}

void TCvnSelvarinMap::QueryPorts(const TLatLong& position) {
    // Without harbour guides the previous list stays as it was.
    if (!HasHarbourGuides()) return;
    ClearPorts();
    lastQuery_ = position;
    CvnSv2GetPortObjects(this);
    // ClearPorts has reset the mode to Unsorted; otherwise SetPortSortMode would see no change and
    // skip the sort. The distances are measured from lastQuery_, which must therefore be set
    // first.
    SetPortSortMode(PortSortMode::NearestFirst);
}

void TCvnSelvarinMap::QueryServices() {
    if (!HasHarbourGuides()) return;
    ClearServices();
    CvnSv2GetServiceObjects(this);
}

void TCvnSelvarinMap::QueryStations(const TLatLong& position) {
    if (!HasHarbourGuides()) return;
    // One library call serves both kinds of station, so both lists are emptied. It takes chart
    // pixels, without the screen offset.
    ClearTideStations();
    ClearCurrentStations();
    lastQuery_ = position;
    int x = 0, y = 0;
    LatLongToChartPixel(position, x, y);
    CvnSv2GetStationObjects(x, y, this);
}

// Makes the same library call as QueryStations, but with counting_ set and without clearing the
// station lists or moving lastQuery_. Without harbour guides both counts are zero.
TCvnSelvarinMap::TStationCounts TCvnSelvarinMap::CountStationsAt(const TLatLong& position) {
    counts_ = {};
    counting_ = true;
    try {
        if (HasHarbourGuides()) {
            int x = 0, y = 0;
            LatLongToChartPixel(position, x, y);
            CvnSv2GetStationObjects(x, y, this);
        }
    } catch (...) {
        // The flag must not survive an exception, or the next QueryStations would run in counting
        // mode.
        counting_ = false;
        throw;
    }
    counting_ = false;
    return counts_;
}

const TCvnSlvPort* TCvnSelvarinMap::GetPort(int index) const {
    return index >= 0 && index < GetPortCount() ? ports_[index].get() : nullptr;
}

// Compares addresses and gives -1 when the port is not in the list. Sorting changes indexes but
// not addresses, so a pointer can find its port again after a sort, until the ports are cleared.
int TCvnSelvarinMap::IndexOfPort(const TCvnSlvPort* port) const {
    const auto found = std::ranges::find(ports_, port, &std::unique_ptr<TCvnSlvPort>::get);
    return found == ports_.end() ? -1 : static_cast<int>(found - ports_.begin());
}

const TCvnSlvService* TCvnSelvarinMap::GetService(int index) const {
    return index >= 0 && index < GetServiceCount() ? services_[index].get() : nullptr;
}

TCvnSlvTideObject* TCvnSelvarinMap::GetTideStation(int index) const {
    return index >= 0 && index < GetTideStationCount() ? tideStations_[index].get() : nullptr;
}

TCvnSlvCurrentObject* TCvnSelvarinMap::GetCurrentStation(int index) const {
    return index >= 0 && index < GetCurrentStationCount() ? currentStations_[index].get() : nullptr;
}

void TCvnSelvarinMap::ClearPorts() {
    ports_.clear();
    sortMode_ = PortSortMode::Unsorted;
}

void TCvnSelvarinMap::ClearServices() {
    services_.clear();
}

void TCvnSelvarinMap::ClearTideStations() {
    tideStations_.clear();
}

void TCvnSelvarinMap::ClearCurrentStations() {
    currentStations_.clear();
}

void TCvnSelvarinMap::UpdatePortDistances(const TLatLong& from) {
    for (const auto& port : ports_) port->UpdateDistance(from);
}

void TCvnSelvarinMap::SortPortsByDistance(bool nearestFirst, const TLatLong& from) {
    if (ports_.empty()) return;
    // Distances are stored in the ports and must be refreshed before sorting. The fallback
    // position is that of the latest feature, port or station query, whichever came last.
    UpdatePortDistances(IsValidLatLong(from) ? from : lastQuery_);
    std::ranges::sort(ports_, [nearestFirst](const auto& a, const auto& b) {
        return nearestFirst ? a->Distance < b->Distance : a->Distance > b->Distance;
    });
}

void TCvnSelvarinMap::SortPortsByName(bool ascending) {
    std::ranges::sort(ports_, [ascending](const auto& a, const auto& b) {
        const int order = a->Name.compare(b->Name, Qt::CaseInsensitive);
        // Both directions use a strict comparison, so equal names compare as false either way, as
        // the sort requires.
        return ascending ? order < 0 : order > 0;
    });
}

void TCvnSelvarinMap::SetPortSortMode(PortSortMode mode) {
    // Asking for the current mode again does not sort again, even if lastQuery_ has moved since.
    // Choosing Unsorted keeps the present order.
    if (mode == sortMode_) return;
    sortMode_ = mode;
    switch (mode) {
        case PortSortMode::NearestFirst: SortPortsByDistance(true); break;
        case PortSortMode::NameAscending: SortPortsByName(true); break;
        case PortSortMode::FarthestFirst: SortPortsByDistance(false); break;
        case PortSortMode::NameDescending: SortPortsByName(false); break;
        default: break;
    }
}

void TCvnSelvarinMap::LoadQueryExclusions() {
    excludedFeatures_.clear();
    excludedAttributes_.clear();
    excludedValues_.clear();
    // Defaults are set before reading, so a missing key excludes nothing. Results already in the
    // list are not filtered again; new exclusions apply from the next feature query.
    showZeroAttributes_ = true;
    const Settings key(SelvarinKey + R"(\QueryExclude)");
    if (const auto show = StoredInt(key, "ShowZeroAttributes")) showZeroAttributes_ = *show != 0;
    excludedFeatures_ = StoredTexts(key.Sub("Features"));
    excludedAttributes_ = StoredTexts(key.Sub("Attributes"));
    excludedValues_ = StoredTexts(key.Sub("Values"));
}
