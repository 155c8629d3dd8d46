/*
 * Keeps the list of Garmin maps, opens and closes their files on demand and paints those in view.
 * DrawMaps walks the list from its end, which after a sort holds the largest map, and turns the
 * maps that suit the scale into draw jobs. DrawJobs paints the jobs, either phase by phase on the
 * given painter or on layers filled by several threads and merged into one picture. The label
 * collector is shared by all maps and is cleared at the start of a pass. After painting, files
 * that have gone undrawn for some passes are closed, with openFiles_ holding the count against the
 * limit.
 */
#include "vector/img/img_map_list.h"

#include <QBuffer>
#include <QPainter>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <latch>
#include <thread>

#include "mapview/paint/map_projection.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "vector/img/img_styles.h"

namespace {

// These three values are clamped where DrawHighlight reads them, so a stored value out of range
// does no harm there.
inline const TSetting<int> ShadingOpacity{"Query\\Shading", "Opacity", 96};
inline const TSetting<int> ShadingPointRadius{"Query\\Shading", "PointRadius", 15};
inline const TSetting<int> ShadingLineWidth{"Query\\Shading", "LineWidth", 12};
/// Device pixels around the maps' boxes that their layers also cover.
constexpr double LayerMargin = 64;
/// In sharing out the work, a line or area across the whole view weighs as much as this many vertices.
constexpr double LengthWeight = 300;
/// Larger than a screen of 4K.
constexpr double MaxLayerPixels = 10e6;

// A product of latitude and longitude spans, with no allowance for the narrowing towards the
// poles. It serves to rank and compare maps, not to measure ground.
double AreaOf(const TLatLongBox& box) {
    return (box.North - box.South) * (box.East - box.West);
}

// Both values run from 0 to 255, and 255 leaves the other unchanged: 128 with 128 gives 64.
int AlphaOf(int master, int part) {
    return Round(master * part / 255.0);
}

QString BoolText(bool value) {
    return value ? "true" : "false";
}

// Text that is neither form gives nullopt, which lets LoadFromXml keep the value the field already
// has.
std::optional<bool> BoolOf(QStringView text) {
    if (text.compare(u"true", Qt::CaseInsensitive) == 0 || text == u"1") return true;
    if (text.compare(u"false", Qt::CaseInsensitive) == 0 || text == u"0") return false;
    return std::nullopt;
}

}  // namespace

// The record's bounds win over Coverage. OpenFile may replace them with the extent of the file's
// objects, so the box can change once a map is opened.
TLatLongBox TGarminMapInfo::RecordBox() const {
    if (Record.Bounds) return {Record.Bounds->North, Record.Bounds->West, Record.Bounds->South, Record.Bounds->East};
    return Coverage;
}

// The XML in the record is rewritten with the flag, so the two stay in step. An index out of range
// or an unchanged value leaves the text as it was, and OpenFile relies on that to see whether
// anything changed.
void TGarminMapInfo::SetLevelFlag(int index, bool value) {
    if (index < 0 || index >= int(LevelFlags.size()) || LevelFlags[index] == value) return;
    LevelFlags[index] = value;
    Record.InfoText = SaveToXml();
}

// Fields whose attribute is missing or unreadable keep their present values, so AddMap can set
// Coverage beforehand as a fallback. A different root element changes nothing.
void TGarminMapInfo::LoadFromXml(const QString& text) {
    QXmlStreamReader xml(text);
    if (!xml.readNextStartElement() || xml.name() != u"GARMIN_IMG") return;
    while (xml.readNextStartElement()) {
        const QXmlStreamAttributes a = xml.attributes();
        const auto number = [&](const char* name, double& field) {
            if (const auto value = a.hasAttribute(name) ? ParseDouble(a.value(name)) : std::nullopt) field = *value;
        };
        const auto flag = [&](const char* name, bool& field) {
            if (const auto value = a.hasAttribute(name) ? BoolOf(a.value(name)) : std::nullopt) field = *value;
        };
        if (xml.name() == u"COVERAGE") {
            number("NORTH", Coverage.North);
            number("SOUTH", Coverage.South);
            number("EAST", Coverage.East);
            number("WEST", Coverage.West);
        } else if (xml.name() == u"SCALES") {
            number("MIN", MinScale);
            number("MAX", MaxScale);
            for (int i = 0; i < int(LevelFlags.size()); ++i) {
                flag(QByteArray("LEVEL" + QByteArray::number(i)).constData(), LevelFlags[i]);
            }
        } else if (xml.name() == u"STATE") {
            flag("VISIBLE", Visible);
        }
        // Moves past the end of the child. Without it the next readNextStartElement would meet
        // that end tag, return false and finish the loop after the first child.
        xml.skipCurrentElement();
    }
}

QString TGarminMapInfo::SaveToXml() const {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument("1.0");
    xml.writeStartElement("GARMIN_IMG");
    xml.writeStartElement("COVERAGE");
    xml.writeAttribute("NORTH", QString::number(Coverage.North, 'f', 8));
    xml.writeAttribute("SOUTH", QString::number(Coverage.South, 'f', 8));
    xml.writeAttribute("EAST", QString::number(Coverage.East, 'f', 8));
    xml.writeAttribute("WEST", QString::number(Coverage.West, 'f', 8));
    xml.writeEndElement();
    xml.writeStartElement("SCALES");
    xml.writeAttribute("MIN", QString::number(MinScale, 'f', 6));
    xml.writeAttribute("MAX", QString::number(MaxScale, 'f', 6));
    for (int i = 0; i < int(LevelFlags.size()); ++i)
        xml.writeAttribute(QString("LEVEL%1").arg(i), BoolText(LevelFlags[i]));
    xml.writeEndElement();
    xml.writeStartElement("STATE");
    xml.writeAttribute("VISIBLE", BoolText(Visible));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return QString::fromUtf8(bytes);
}

// The file object is local and closes on return; the File member stays null, so the map does not
// count as open. If Open throws, no field has been touched.
void TGarminMapInfo::ReadDescription(const QString& path) {
    TGarminImgFile file;
    const TGarminImgDescriptionX description = file.Open(path);
    Coverage = description.Bounds;
    MinScale = Round64(description.ScaleMin);
    MaxScale = Round64(description.ScaleMax);
}

TGarminMapList::TGarminMapList() = default;
TGarminMapList::~TGarminMapList() = default;

void TGarminMapList::AddMap(const TCvnMapInfo& record) {
    auto map = std::make_unique<TGarminMapInfo>();
    map->Record = record;
    // Set before the XML is read, so that a COVERAGE element there can still override it.
    if (record.Bounds) map->Coverage = map->RecordBox();
    if (!record.InfoText.isEmpty()) {
        map->LoadFromXml(record.InfoText);
    } else {
        try {
            map->ReadDescription(record.FileName);
        } catch (const ECorvane& error) {
            // The map stays in the list despite the failure, but its name in failed_ makes
            // OpenFile refuse it without another attempt or a second report.
            failed_.push_back(record.FileName);
            emit MapFailed(record.FileName, error.Message());
        }
    }
    if (!map->Record.Bounds) {
        map->Record.Bounds = map->Coverage;
    }
    AddMapInfo(std::move(map));
}

void TGarminMapList::AddMapInfo(std::unique_ptr<TGarminMapInfo> map) {
    // The first map sets the bounds afresh instead of being joined to whatever totalBounds_ held
    // before.
    totalBounds_ = maps_.empty() ? map->RecordBox() : UnionLatLongBoxes(totalBounds_, map->RecordBox());
    maps_.push_back(std::move(map));
    // During a batch of updates the sort is left to EndUpdate, which saves sorting and signalling
    // after every added map.
    if (updates_ == 0) SortMaps();
}

void TGarminMapList::EndUpdate() {
    // Updates may be nested; the last EndUpdate does the work. The floor of 0 keeps a surplus call
    // from upsetting later batches.
    updates_ = std::max(updates_ - 1, 0);
    if (updates_ > 0) return;
    SortMaps();
    openFiles_ = int(std::ranges::count_if(maps_, [](const auto& map) { return map->File != nullptr; }));
}

void TGarminMapList::SortMaps() {
    // Smallest first. Areas are compared as whole numbers, 0.25 becoming 25000, so nearly equal
    // maps count as equal and the stable sort leaves them in their existing order. BaseMapIndex
    // and the drawing order depend on the largest map being last.
    std::ranges::stable_sort(maps_, {}, [](const auto& map) { return Round64(AreaOf(map->RecordBox()) * 100000); });
    emit ListChanged();
}

void TGarminMapList::CloseMapFiles() {
    for (auto& map : maps_) map->File.reset();
    openFiles_ = 0;
    // The layers are as large as the view and are kept between frames, so their memory is released
    // here too.
    layers_ = {};
}

TGarminMapInfo& TGarminMapList::GetMap(int index) {
    if (index < 0 || index >= MapCount()) throw std::out_of_range("Map index out of bounds.");
    return *maps_[index];
}

void TGarminMapList::MoveSelected(bool up) {
    const int count = MapCount();
    if (up) {
        // The scan runs in the direction that lets a selected block move together by one place: A,
        // B*, C* becomes B*, A, C* and then B*, C*, A. A block already at the top stays put. This
        // order lasts until the next SortMaps.
        for (int i = 1; i < count; ++i) {
            if (maps_[i]->Selected && !maps_[i - 1]->Selected) std::swap(maps_[i], maps_[i - 1]);
        }
    } else {
        for (int i = count - 1; i >= 1; --i) {
            if (!maps_[i]->Selected && maps_[i - 1]->Selected) std::swap(maps_[i], maps_[i - 1]);
        }
    }
    emit ListChanged();
}

void TGarminMapList::RemoveMap(const QUuid& guid) {
    // Runs backwards so that an erase does not shift entries still to be visited; every entry with
    // this guid goes.
    for (int i = MapCount() - 1; i >= 0; --i) {
        if (maps_[i]->Record.GetGuid() != guid) continue;
        if (maps_[i]->File) --openFiles_;
        maps_.erase(maps_.begin() + i);
    }
    emit ListChanged();
}

bool TGarminMapList::IsCoveredByMaps(const TLatLong& position) const {
    return std::ranges::any_of(maps_, [&](const auto& map) { return PointInLatLongBox(position, map->RecordBox()); });
}

QString TGarminMapList::MapNameAt(const TLatLong& position) const {
    // The first hit wins, which in a sorted list is the smallest map at that position. Maps whose
    // file is closed are passed over.
    for (const auto& map : maps_) {
        if (map->File && PointInLatLongBox(position, map->RecordBox())) return map->Record.Name;
    }
    return {};
}

int TGarminMapList::BaseMapIndex() const {
    const int count = MapCount();
    if (count < 2) return -1;
    // The last map counts as a base map when it is more than ten times as large as the one before
    // it. Areas of 2, 5 and 60 give index 2; with 45 in place of 60 the result is -1. A single map
    // is not treated as a base map.
    return AreaOf(maps_[count - 1]->RecordBox()) > 10 * AreaOf(maps_[count - 2]->RecordBox()) ? count - 1 : -1;
}

void TGarminMapList::SetResources(const TCvnGarminResources* resources) {
    // Only the pointer is kept, so the resources must outlive their use here. Prepare passes it on
    // again before each drawing, which is how files already open get a replacement.
    resources_ = resources;
}

// Returns whether the map has a usable file afterwards. The file limit is not checked here but by
// the callers, and DrawMaps opens the base map without regard to it.
bool TGarminMapList::OpenFile(TGarminMapInfo& map) {
    if (map.File) return true;
    if (std::ranges::find(failed_, map.Record.FileName) != failed_.end()) return false;
    auto file = std::make_unique<TGarminImgFile>();
    file->ScreenLabels = &labels_;
    file->SetResources(resources_);
    TGarminImgFile* raw = file.get();
    // The callback uses raw because map.File is still null during loading. The captured map stays
    // at its address when the list is sorted, since the list holds pointers; raw belongs to the
    // file that owns the callback.
    file->OnEmptyLevel = [this, &map, raw] {
        const QString before = map.Record.InfoText;
        for (int i = 0; i < TGarminImgFile::LevelCount; ++i) map.SetLevelFlag(i, raw->GetLevelPending(i));
        // Comparing the text gives one signal for any number of changed flags, and none when
        // nothing changed.
        if (map.Record.InfoText != before) emit RecordChanged(map.Record);
    };
    try {
        file->LoadFromFile(map.Record.FileName);
    } catch (const ECorvane& error) {
        // Reported once; the other maps are drawn, and this one is tried again when the list is opened anew.
        failed_.push_back(map.Record.FileName);
        emit MapFailed(map.Record.FileName, error.Message());
        return false;
    }
    // Round64 could not represent values beyond about 9.2e18. If either scale is that large, the
    // limits become 0 and 2147483647, which leaves the map drawable at practically any scale.
    const bool fits = std::abs(file->MinScale) < 9e18 && std::abs(file->MaxScale) < 9e18;
    map.MinScale = fits ? double(Round64(file->MinScale)) : 0;
    map.MaxScale = fits ? double(Round64(file->MaxScale)) : 2147483647;
    if (file->HasObjectBounds) {
        map.Record.Bounds = file->ObjectBounds;
    }
    // The file is handed over only after a successful load, so a non-null File means a loaded one,
    // and openFiles_ rises together with it.
    map.File = std::move(file);
    ++openFiles_;
    return true;
}

// Runs before every drawing, so that changed settings take effect on files that are already open.
void TGarminMapList::Prepare(TGarminMapInfo& map) {
    TGarminImgFile& file = *map.File;
    file.SetResources(resources_);
    file.BackgroundColor = BackgroundColor;
    file.AreaAlpha = AlphaOf(Settings.Master, Settings.Areas);
    file.LineAlpha = AlphaOf(Settings.Master, Settings.Lines);
    file.PointAlpha = AlphaOf(Settings.Master, Settings.Points);
    file.TextAlpha = AlphaOf(Settings.Master, Settings.Text);
}

// Paints nothing yet: it queues the file with the zoom level chosen for it. False means that the
// file has no level to draw here, and DrawMaps then does not count the map as drawn.
bool TGarminMapList::DrawMap(TGarminMapInfo& map, const TMapProjection& projection, double scale, int level,
                             std::vector<TDrawJob>& jobs) {
    Prepare(map);
    TGarminImgFile& file = *map.File;
    const std::optional<int> zoom = file.LevelToDraw(projection, level, scale);
    if (zoom) jobs.push_back({&file, *zoom});
    return zoom.has_value();
}

namespace {

/// A share of the phases, drawn on a layer of its own on a thread of its own: the subdivisions of `Slice` of `Slices`
/// equal parts, by the vertices of their lines in view, of one or more phases.
struct TDrawUnit {
    // A set of TImgPhase bits, tested with & in Pieces.
    int Phases;
    int Slice = 0;
    int Slices = 1;
};

/// In drawing order, of about equal work on a city map. The last also lays the labels over its points.
constexpr TDrawUnit Units[] = {{AreasPhase, 0, 2},       {AreasPhase, 1, 2},
                               {MinorFramesPhase, 0, 2}, {MinorFramesPhase, 1, 2},
                               {MajorFramesPhase, 0, 2}, {MajorFramesPhase, 1, 2},
                               {MinorLinesPhase, 0, 2},  {MinorLinesPhase, 1, 2},
                               {MajorLinesPhase},        {PointsPhase}};
constexpr int UnitCount = int(std::size(Units));
// Each unit draws into the layer with its own index, so there must be at least as many layers as
// units.
static_assert(UnitCount <= TGarminMapList::LayerCount);
/// The phases whose labels are collected; the labels of lines are drawn with their lines.
constexpr TImgPhase LabelledPhases[] = {AreasPhase, PointsPhase};

}  // namespace

// Every unit calls this for itself and arrives at the same cuts, because the weights depend on the
// jobs and phases alone. The threads therefore need not exchange anything to share out the
// subdivisions without gap or overlap.
std::vector<TGarminMapList::TDrawPiece> TGarminMapList::Pieces(const std::vector<TDrawJob>& jobs, int phases, int slice,
                                                               int slices) {
    // Cut the jobs' subdivisions, in drawing order, where the running weight of the phases' objects in view, by their
    // vertices and their extent, passes each share.
    const bool minor = phases & (MinorFramesPhase | MinorLinesPhase);
    const bool major = phases & (MajorFramesPhase | MajorLinesPhase);
    std::vector<std::vector<std::pair<int, std::size_t>>> weights(jobs.size());
    std::size_t total = 0;
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        const auto& groups = jobs[j].File->Subdivisions();
        const TLatLongBox& view = jobs[j].File->ViewBounds;
        const TCvnGarminResources& resources = *jobs[j].File->Resources();
        const auto weigh = [&](const std::vector<TCvnGarminPolyline>& objects, const auto& chosen) {
            for (const TCvnGarminPolyline& object : objects) {
                if (!chosen(object) || !LatLongBoxesIntersect(object.Box, view)) continue;
                const TLatLongBox& box = object.Box;
                const double across = (std::min(box.East, view.East) - std::max(box.West, view.West)) /
                                          std::max(view.East - view.West, 1e-9) +
                                      (std::min(box.North, view.North) - std::max(box.South, view.South)) /
                                          std::max(view.North - view.South, 1e-9);
                // across is the share of the view's width plus the share of its height that the
                // box covers. A line of 20 vertices over the full width and half the height weighs
                // 20 + 4 + 1.5 * 300 = 474.
                total += object.Vertices.size() + 4 + std::size_t(std::clamp(across, 0.0, 2.0) * LengthWeight);
            }
        };
        for (int g = 0; g < int(groups.size()); ++g) {
            if (groups[g].ZoomLevel != jobs[j].Zoom) continue;
            // Even an empty subdivision weighs 1, so the running total rises at every step and
            // each subdivision has a place of its own in the sharing. It also brings in
            // subdivisions whose objects are not weighed, such as those with points alone.
            total += 1;
            if (phases & AreasPhase) weigh(groups[g].PolygonList, [](const TCvnGarminPolygon&) { return true; });
            weigh(groups[g].PolylineList, [&](const TCvnGarminPolyline& line) {
                return resources.LinePriority(line.Code) < MajorLinePriority ? major : minor;
            });
            weights[j].emplace_back(g, total);
        }
    }
    // With a total of 1000 and two slices, the first takes running totals from 1 to 500 and the
    // second those from 501 to 1000. A subdivision belongs to the slice in which its total ends,
    // and the last slice ends exactly at the total, so none is left over.
    const std::size_t from = total * slice / slices, to = total * (slice + 1) / slices;
    std::vector<TDrawPiece> pieces;
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        int first = INT_MAX, last = -1;
        for (const auto& [g, upTo] : weights[j]) {
            if (upTo <= from || upTo > to) continue;
            first = std::min(first, g);
            last = std::max(last, g);
        }
        // The range is half open. A job with nothing in this slice still has last at -1 and is
        // left out. Subdivisions of other zoom levels may lie inside the range, which is why the
        // zoom goes with it.
        if (last >= first) pieces.push_back({jobs[j].File, jobs[j].Zoom, first, last + 1});
    }
    return pieces;
}

/// The phases are shared out among threads, each with a layer of its own, while the background goes straight onto
/// the device and one more thread collects and places the labels. Source-over being associative, the workers lay
/// their layers over one another in pairs as they finish, and the device gets a single picture, in which every area
/// lies below every line, every line with its label below every point and every point below every label of an area or
/// point, whichever map they belong to.
void TGarminMapList::DrawJobs(QPainter& painter, const TMapProjection& projection, double scale,
                              const std::vector<TDrawJob>& jobs, const std::function<void()>& underlay,
                              const std::vector<TDrawJob>& labelled) {
    const std::optional<QColor> halo = Settings.OutlineLabels ? std::optional(QColor(Qt::white)) : std::nullopt;
    const int alpha = AlphaOf(Settings.Master, Settings.Text);
    constexpr TImgPhase Phases[] = {AreasPhase,      MinorFramesPhase, MajorFramesPhase,
                                    MinorLinesPhase, MajorLinesPhase,  PointsPhase};
    // The layers need only cover the maps, with room for the symbols and labels at their edges.
    QRectF covered;
    for (const TDrawJob& job : jobs) {
        const TLatLongBox& box = job.File->HasObjectBounds ? job.File->ObjectBounds : job.File->MapBounds;
        for (const TLatLong& corner :
             {TLatLong{box.North, box.West}, {box.North, box.East}, {box.South, box.East}, {box.South, box.West}}) {
            // The size of 1 matters: QRectF drops a null rectangle when uniting, so a bare point
            // would not extend the area. Corners that cannot be projected are skipped.
            if (const auto point = projection.ToDevice(corner)) covered |= QRectF(*point, QSizeF(1, 1));
        }
    }
    const double room = LayerMargin * projection.SymbolScale();
    // Aligned to whole units, so that the finished layer is laid back at a whole position.
    const QRectF viewport =
        covered.adjusted(-room, -room, room, room).intersected(projection.Viewport()).toAlignedRect();
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const QSize pixels = (viewport.size() * ratio).toSize();
    // Kept from frame to frame: a fresh picture of this size costs its page faults every time.
    bool layered = Settings.OnThreads && viewport.width() * viewport.height() * ratio * ratio <= MaxLayerPixels &&
                   !viewport.isEmpty();
    for (int unit = 0; layered && unit < UnitCount; ++unit) {
        QImage& layer = layers_[unit];
        if (layer.size() != pixels) layer = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        // A layer that cannot be allocated leads to the direct drawing below instead of a missing
        // picture.
        layered = !layer.isNull();
    }
    // A page or a picture for print is drawn phase by phase straight onto its device: the same picture, without
    // layers of its size.
    if (!layered) {
        layers_ = {};
        underlay();
        painter.save();
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        // The phase is the outer loop, so that the areas of all maps are painted before the lines
        // of any of them.
        for (const TImgPhase phase : Phases) {
            for (const TDrawJob& job : labelled) {
                // A labelled job that is not among the jobs belongs to the base map, whose objects
                // have already been painted. The null painter collects its labels without drawing
                // it again.
                if (std::ranges::find(jobs, job.File, &TDrawJob::File) == jobs.end())
                    job.File->DrawPhases(nullptr, job.Zoom, phase, projection, scale, &labels_);
            }
            for (const TDrawJob& job : jobs) {
                const bool labels = std::ranges::find(labelled, job.File, &TDrawJob::File) != labelled.end();
                job.File->DrawPhases(&painter, job.Zoom, phase, projection, scale, labels ? &labels_ : nullptr);
            }
        }
        if (!labelled.empty()) labels_.DrawLabels(painter, projection, halo, alpha);
        painter.restore();
        return;
    }
    // std::latch has no default constructor and cannot be moved; the wrapper starts it at 1 so
    // that an array of them can be made.
    struct TDone {
        std::latch Latch{1};
    };
    std::array<TDone, UnitCount> merged;
    TDone collected;
    // The labels of all the maps in one pass of their own, in the order in which one painter would meet them.
    const auto collect = [&] {
        // Counts down when collect returns, thus after Place, so whoever waits finds the labels in
        // their final positions.
        struct TSignal {
            std::latch& Done;
            ~TSignal() { Done.count_down(); }
        } signal{collected.Latch};
        for (const TImgPhase phase : LabelledPhases) {
            for (const TDrawJob& job : labelled)
                job.File->DrawPhases(nullptr, job.Zoom, phase, projection, scale, &labels_);
        }
        labels_.Place();
    };
    const auto draw = [&](int unit) {
        // Declared before the painter on purpose: locals are destroyed in reverse order, so the
        // painter has finished with the layer before the latch opens and another unit reads it.
        struct TSignal {
            std::latch& Done;
            ~TSignal() { Done.count_down(); }
        } signal{merged[unit].Latch};
        QImage& layer = layers_[unit];
        // Set before the painter is made, so that it works in the same logical coordinates as the
        // device. The fill then removes what the previous frame left in the reused layer.
        layer.setDevicePixelRatio(ratio);
        layer.fill(Qt::transparent);
        QPainter objects(&layer);
        objects.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        objects.save();
        // Shifts device coordinates to the layer's corner. The restore further down undoes this,
        // because whole layers are laid on one another at 0, 0.
        objects.translate(-viewport.topLeft());
        for (const TDrawPiece& piece : Pieces(jobs, Units[unit].Phases, Units[unit].Slice, Units[unit].Slices)) {
            piece.File->DrawPhases(&objects, piece.Zoom, Units[unit].Phases, projection, scale, nullptr,
                                   {piece.First, piece.Last});
        }
        // Labels that overlap may be drawn in one order only, and those beyond the layer go onto the device.
        if (unit == UnitCount - 1 && labels_.CollisionCheck) {
            collected.Latch.wait();
            labels_.DrawLabels(objects, projection, halo, alpha, TLabelShare::Within, viewport);
        }
        objects.restore();
        // Lays the layers of the units above, each already merged with those above it, over this one.
        for (int step = 1; unit % (2 * step) == 0 && unit + step < UnitCount; step *= 2) {
            // With ten units, unit 0 takes in 1, 2, 4 and 8; unit 2 takes 3; unit 4 takes 5 and 6;
            // unit 6 takes 7; and unit 8 takes 9. Rising steps keep the drawing order, and since a
            // unit waits for higher numbers alone, the waits cannot form a circle.
            merged[unit + step].Latch.wait();
            objects.drawImage(QPointF(0, 0), layers_[unit + step]);
        }
    };
    // Declared after the latches and the lambdas: the jthreads join in their destructors, which
    // run first, so the threads end before anything they refer to is destroyed.
    std::vector<std::jthread> workers;
    workers.emplace_back(collect);
    for (int unit = 0; unit < UnitCount; ++unit) workers.emplace_back(draw, unit);
    // Meanwhile the background and the maps' land go straight onto the device.
    underlay();
    // Unit 0 finishes only once it has taken in all the others, directly or through their merged
    // layers, so this one wait covers the whole picture.
    merged[0].Latch.wait();
    painter.drawImage(viewport.topLeft(), layers_[0]);
    // Without the collision check no drawing unit has waited for the labels or drawn any, so they
    // all go onto the device here. With it, what remains are the labels beyond the layer.
    collected.Latch.wait();
    labels_.DrawLabels(painter, projection, halo, alpha,
                       labels_.CollisionCheck ? TLabelShare::Beyond : TLabelShare::All, viewport);
}

void TGarminMapList::Outline(QPainter& painter, const TMapProjection& projection, const TLatLongBox& box,
                             QColor color) const {
    QPolygonF corners;
    for (const TLatLong& corner :
         {TLatLong{box.North, box.West}, {box.North, box.East}, {box.South, box.East}, {box.South, box.West}}) {
        const auto point = projection.ToDevice(corner);
        // If any corner cannot be projected the outline is left out altogether, since the
        // remaining corners would give a false shape.
        if (!point) return;
        corners << point->toPoint();
    }
    painter.save();
    painter.setPen(QPen(projection.Ink(QColor(128, 128, 128, 128)), 2));
    painter.setBrush(projection.Ink(color));
    painter.drawPolygon(corners);
    painter.restore();
}

void TGarminMapList::DrawMaps(QPainter& painter, const TMapProjection& projection, double scale,
                              const std::function<void()>& underlay) {
    // Without resources no map can be styled, so the background alone is painted and PassDone is
    // not emitted.
    if (!resources_) {
        if (underlay) underlay();
        return;
    }
    const double effective = scale * Settings.DetailFactor;
    int minimumArea = Settings.MinimumSize * Settings.MinimumSize;
    // Must come before the base map's pass; from here on the labels of both passes gather in the
    // one collector.
    labels_.Clear();
    const TLatLongBox view = projection.VisibleBox();
    // -1 leaves the choice of level to each file; the flag tests below apply from level 1 upwards.
    const int level = Settings.ForceLevel ? Settings.ForcedLevel : -1;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    std::vector<TDrawJob> jobs;
    std::vector<std::pair<TLatLongBox, QColor>> outlines;

    // The base map is drawn first and apart, with its land, so that the detailed maps' land covers its coarse
    // roads and points; its labels are placed with all the others at the end.
    std::vector<TDrawJob> baseJobs;
    const int base = BaseMapIndex();
    if (base >= 0 && maps_[base]->Visible && OpenFile(*maps_[base])) {
        DrawMap(*maps_[base], projection, effective, level, baseJobs);
    }
    if (!baseJobs.empty()) {
        // The empty last argument holds back the base map's labels, which would otherwise be
        // covered by the land of the detailed maps.
        DrawJobs(painter, projection, effective, baseJobs,
                 [&] {
                     if (underlay) underlay();
                     for (const TDrawJob& job : baseJobs) job.File->FillBackground(painter, projection);
                 },
                 {});
    }
    std::vector<TGarminMapInfo*> deferred;
    std::optional<double> deferredScale;
    int drawn = 0;
    for (int i = MapCount() - 1; i >= 0; --i) {
        if (i == base) continue;
        TGarminMapInfo& map = *maps_[i];
        // Counts the passes since an open map was last drawn. It rises even for maps that are
        // hidden or out of view, and drawing sets it back to 0; above 2 the file may be closed.
        if (map.File) ++map.Age;
        const TLatLongBox box = map.RecordBox();
        if (!map.Visible || !LatLongBoxesIntersect(box, view)) continue;
        QRectF extent;
        for (const TLatLong& corner :
             {TLatLong{box.North, box.West}, {box.North, box.East}, {box.South, box.East}, {box.South, box.West}}) {
            if (const auto point = projection.ToDevice(corner)) extent |= QRectF(*point, QSizeF(0.001, 0.001));
        }
        // A map that covers too few pixels is shown as a pale box, which spares opening its file.
        if (Round64(extent.width() * extent.height()) < minimumArea) {
            outlines.emplace_back(box, QColor(255, 255, 255, 64));
            continue;
        }
        // The map is meant for larger scale values than this one. It is put aside, and
        // deferredScale keeps the limit of the last such map met, in a sorted list the smallest of
        // them.
        if (map.MinScale > effective && !Settings.ForceLevel) {
            deferred.push_back(&map);
            deferredScale = map.MinScale;
            continue;
        }
        if (map.MaxScale < effective || (level >= 1 && !map.GetLevelFlag(level))) {
            outlines.emplace_back(box, QColor(0, 128, 0, 128));
            continue;
        }
        // Once one map has passed the tests, the size limit is halved for those that follow: a
        // MinimumSize of 40 asks for 1600 square pixels at first and for 800 afterwards.
        minimumArea = Settings.MinimumSize * Settings.MinimumSize / 2;
        // At the limit no further file is opened, and the map gets a red box below instead of its
        // contents.
        if (!map.File && openFiles_ < Settings.OpenFileLimit) OpenFile(map);
        if (map.File) {
            if (DrawMap(map, projection, effective, level, jobs)) ++drawn;
            map.Age = 0;
        } else if (map.MaxScale > effective) {
            outlines.emplace_back(box, QColor(128, 0, 0, 160));
        }
    }
    // When no detailed map could be drawn, the deferred ones whose lower limit is within 1 of the
    // last one's are drawn outside their range, so that the view does not stay without them.
    if (drawn == 0 && deferredScale) {
        for (TGarminMapInfo* map : deferred) {
            if (std::abs(map->MinScale - *deferredScale) >= 1) continue;
            if (!map->File && openFiles_ < Settings.OpenFileLimit) OpenFile(*map);
            if (!map->File) continue;
            DrawMap(*map, projection, effective, level, jobs);
            map->Age = 0;
        }
    }
    // Base map first, so its labels are collected before those of the detailed maps.
    std::vector<TDrawJob> labelled = baseJobs;
    labelled.insert(labelled.end(), jobs.begin(), jobs.end());
    DrawJobs(
        painter, projection, effective, jobs,
        [&] {
            // The background has already been painted if there was a base map pass; painting it
            // again would cover that map.
            if (underlay && baseJobs.empty()) underlay();
            for (const auto& [box, colour] : outlines) Outline(painter, projection, box, colour);
            for (const TDrawJob& job : jobs) job.File->FillBackground(painter, projection);
        },
        labelled);
    if (Settings.FeaturesShown && Settings.Highlight && !SelectedResults.empty()) DrawHighlight(painter, projection);
    painter.restore();
    // While fewer than half the allowed files are open, at most two stale ones are closed per
    // pass. Nearer to the limit, Trim goes through all of them.
    if (openFiles_ < Settings.OpenFileLimit / 2) {
        CloseStalest();
        CloseStalest();
    } else {
        Trim(view, level, effective);
    }
    emit PassDone();
}

// Darkens the whole view on a separate image and opens holes in it over the selected results. The
// separate image is needed because clearing on the map's own painter would erase the map.
void TGarminMapList::DrawHighlight(QPainter& painter, const TMapProjection& projection) const {
    const QRectF viewport = projection.Viewport();
    QImage layer(viewport.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(QColor(0, 0, 0, std::clamp(ShadingOpacity.Get(), 0, 255)));
    QPainter highlight(&layer);
    highlight.setRenderHint(QPainter::Antialiasing);
    highlight.translate(-viewport.topLeft());
    const int radius = std::clamp(ShadingPointRadius.Get(), 1, 200);
    const double lineWidth = std::clamp(ShadingLineWidth.Get(), 1, 100);
    const TCvnGarminHighlightStyles& styles = TCvnGarminQuery::Highlight;
    const auto rounded = [](QPen pen) {
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        return pen;
    };
    const auto inked = [&](QPen pen) {
        pen.setColor(projection.Ink(pen.color()));
        return rounded(pen);
    };
    // Under the Clear mode the black has no effect as a colour; pen and brush merely mark which
    // pixels become transparent.
    const QPen hole = rounded(QPen(Qt::black, lineWidth));
    const QPen edge = inked(styles.SecondPen);
    QPen band = inked(styles.FirstPen);
    // As wide as the hole, so that the coloured band fills just the strip that was cut clear.
    band.setWidthF(lineWidth);
    const QBrush fill(projection.Ink(styles.FirstBrush.color()));

    // Each result is first cut clear of the shade, then marked in purple over the map that shows through the hole.
    for (const bool marking : {false, true}) {
        // All holes are cut before anything is marked. In a single pass, the hole of a later
        // result would erase the marking of an earlier one that it overlaps.
        highlight.setCompositionMode(marking ? QPainter::CompositionMode_SourceOver : QPainter::CompositionMode_Clear);
        for (const TCvnGarminQueryObject* result : SelectedResults) {
            QPolygonF points;
            for (const QPointF& vertex : result->Vertices) {
                // Vertices hold longitude in x and latitude in y, while the projection takes
                // latitude first.
                if (const auto point = projection.ToDevice({vertex.y(), vertex.x()})) points << point->toPoint();
            }
            if (points.isEmpty()) continue;
            const QRectF extent = points.boundingRect();
            // Lines and areas too small to recognise get a circle as well: with a radius of 15,
            // anything under 30 pixels both wide and high is marked at its first vertex.
            if (result->Kind == TImgKind::Point || (radius > extent.width() / 2 && radius > extent.height() / 2)) {
                highlight.setPen(marking ? edge : hole);
                highlight.setBrush(marking ? fill : QBrush(Qt::black));
                highlight.drawEllipse(points.front(), radius, radius);
            } else if (result->Kind == TImgKind::Area) {
                highlight.setPen(marking ? edge : hole);
                highlight.setBrush(marking ? fill : QBrush(Qt::black));
                highlight.drawPolygon(points);
            } else {
                highlight.setBrush(Qt::NoBrush);
                // A line that returns to its start is drawn as a polygon, which joins the ends
                // instead of capping them; the empty brush keeps its inside unfilled.
                const bool closed = points.size() > 2 && points.front() == points.back();
                for (const QPen& pen : marking ? std::vector{band, edge} : std::vector{hole}) {
                    highlight.setPen(pen);
                    if (closed) {
                        highlight.drawPolygon(points);
                    } else {
                        highlight.drawPolyline(points);
                    }
                }
            }
        }
    }
    // The painter has to let go of the image before it is drawn onto the map.
    highlight.end();
    painter.drawImage(viewport.topLeft(), layer);
}

// Closes at most one file, the one longest undrawn, provided its Age is above 2. The base map is
// exempt. With nothing old enough the call does nothing.
void TGarminMapList::CloseStalest() {
    const int base = BaseMapIndex();
    TGarminMapInfo* stalest = nullptr;
    for (int i = 0; i < MapCount(); ++i) {
        if (i == base || !maps_[i]->File || maps_[i]->Age <= 2) continue;
        if (!stalest || maps_[i]->Age > stalest->Age) stalest = maps_[i].get();
    }
    if (!stalest) return;
    stalest->File.reset();
    stalest->Age = 0;
    --openFiles_;
}

void TGarminMapList::Trim(const TLatLongBox& view, int level, double scale) {
    const int base = BaseMapIndex();
    // Closes files and returns how many remain open, the base map not counted. The strict form
    // also closes maps that were drawn recently but lie outside the view, the scale or the forced
    // level.
    const auto recount = [&](bool strict) {
        int open = 0;
        for (int i = 0; i < MapCount(); ++i) {
            TGarminMapInfo& map = *maps_[i];
            if (i == base || !map.File) continue;
            const bool useless = strict && (!LatLongBoxesIntersect(map.Coverage, view) || map.MaxScale < scale ||
                                            map.MinScale > scale || (level >= 1 && !map.GetLevelFlag(level)));
            if (map.Age > 2 || useless) {
                map.File.reset();
                map.Age = 0;
            } else {
                ++open;
            }
        }
        return open;
    };
    int open = recount(false);
    // The strict round runs only if closing the stale files was not enough, so that moving back to
    // a recent view seldom means loading again.
    if (open >= Settings.OpenFileLimit) open = recount(true);
    // The count is set anew from the files actually open, with the base map added back.
    openFiles_ = open + (base >= 0 && maps_[base]->File ? 1 : 0);
}

void TGarminMapList::QueryMaps(const TLatLong& position, double radius, const TLatLongBox& box, double scale,
                               const std::function<void(const TGarminMapInfo&, const TCvnGarminQuery&)>& take) {
    // Goes through the list in the order of drawing, but takes in open and visible maps alone and
    // opens none. The level and the scaled detail match those of DrawMaps, so the query looks at
    // the level that is shown. take is called for each map queried, whether or not anything was
    // found.
    for (int i = MapCount() - 1; i >= 0; --i) {
        TGarminMapInfo& map = *maps_[i];
        if (!map.File || !map.Visible) continue;
        map.File->QueryObjects(position, Settings.ForceLevel ? Settings.ForcedLevel : -1, true, radius, box,
                               scale * Settings.DetailFactor);
        take(map, map.File->Query());
    }
}
