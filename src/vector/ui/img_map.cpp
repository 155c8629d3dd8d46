/*
 * Shows a Garmin IMG map together with the other IMG maps of the library, all kept in the
 * dashboard's map list. Open finds the record of the opened file, fills the list with that map
 * first, and then sets title, coverage and view. Painting, hit tests and status text all ask the
 * same list, so they agree on what is loaded. The dashboard is held by a guarded pointer, which
 * most methods test before use.
 */
#include "vector/ui/img_map.h"

#include <QDir>
#include <QPainter>

#include "core/translate.h"
#include "core/ui/dialog.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "vector/world_outline.h"

namespace {

// Compares the path text only and looks nothing up on disk: "maps//a/../B.img" equals
// "maps/b.IMG", but a relative path never equals its absolute form.
bool SamePath(const QString& first, const QString& second) {
    return QDir::cleanPath(first).compare(QDir::cleanPath(second), Qt::CaseInsensitive) == 0;
}

}  // namespace

TGarminImgMap::TGarminImgMap(TImgRecordSource libraryMaps, QWidget* parent)
    : TNewVectorMap(parent), libraryMaps_(std::move(libraryMaps)), dashboard_(new TGarminImgDashboardFrame(this)) {
    dashboard_->hide();
    connect(dashboard_, &TDashboardFrame::OnChange, this, [this] { Redraw(); });
}

TGarminImgMap::~TGarminImgMap() {
    // The guarded pointer is null if the dashboard was deleted first; then there is no list left
    // to close.
    if (dashboard_) dashboard_->Maps().CloseMapFiles();
}

void TGarminImgMap::Open(const TMapSource& source) {
    if (source.Record) {
        record_ = *source.Record;
    } else {
        record_ = LoadImgRecord(source.Path);
    }
    if (!record_) throw ECvnVectorMap(Translate("Img.NotAMap", "This file holds no Garmin IMG map: ") + source.Path);
    if (record_->FileName.isEmpty()) record_->FileName = source.Path;
    const QString path = record_->FileName;
    std::vector<TCvnMapInfo> others = libraryMaps_ ? libraryMaps_() : std::vector<TCvnMapInfo>{};
    // A map opened from a library folder comes with the maps of that folder, and opens with only those.
    if (!source.Cells.isEmpty()) {
        // An empty cell list skips this filter and keeps every library map. The opened map need
        // not be among the cells, since it is added from its own record below.
        std::erase_if(others, [&source](const TCvnMapInfo& other) {
            return std::ranges::none_of(source.Cells,
                                        [&other](const QString& cell) { return SamePath(cell, other.FileName); });
        });
    }
    TGarminMapList& maps = dashboard_->Maps();
    maps.CloseMapFiles();
    // BeginUpdate and EndUpdate must stay paired, so the catch block ends the update before it
    // passes the exception on.
    dashboard_->BeginUpdate();
    std::optional<TLatLongBox> shown;
    bool listed = false;
    try {
        // The opened map goes in ahead of the others. The library's own record of it is preferred,
        // and the one loaded from the file is used only when the library does not list that path.
        for (const TCvnMapInfo& other : others) {
            if (!SamePath(other.FileName, path)) continue;
            maps.AddMap(other);
            listed = true;
        }
        if (!listed) maps.AddMap(*record_);
        for (const TCvnMapInfo& other : others) {
            if (!SamePath(other.FileName, path)) maps.AddMap(other);
        }
    } catch (...) {
        dashboard_->EndUpdate();
        throw;
    }
    dashboard_->EndUpdate();
    for (int i = 0; i < maps.MapCount(); ++i) {
        // The box is read back from the list rather than from the record, because the list entry
        // is what gets drawn.
        if (SamePath(maps.GetMap(i).Record.FileName, path)) shown = maps.GetMap(i).RecordBox();
    }
    MapFileName = path;
    Title = record_->Name.isEmpty() ? BaseNameOf(path) : record_->Name;
    Coverage = maps.TotalBounds();
    // The order matters: the map's area is the starting view, then a valid position and a positive
    // scale from the source refine it. A scale of 0 means that none was given.
    if (shown) ShowArea(*shown);
    if (source.Position && IsValidLatLong(*source.Position)) SetCentre(*source.Position);
    if (source.TargetScale > 0) SetScale(source.TargetScale);
}

void TGarminImgMap::PaintMap(QPainter& painter, const TMapProjection& projection) {
    if (!dashboard_) return;
    // On the screen the background is filled always: without it the maps would lie over the last picture. A page,
    // an exported picture or a 3D texture gets the maps alone, with the paper wherever they leave a gap.
    std::function<void()> background;
    if (projection.Medium() == TMapMedium::Screen) {
        // This captures the painter and projection by reference, so it may run only during this
        // call. For other media the function stays empty.
        background = [&] {
            if (dashboard_->WorldVisible()) {
                DrawWorld(painter, projection);
            } else {
                painter.fillRect(projection.Viewport(), projection.Ink(dashboard_->BackgroundColor()));
            }
        };
    }
    dashboard_->Maps().DrawMaps(painter, projection, projection.Scale(), background);
}

bool TGarminImgMap::IsOnMap(const TLatLong& position) const {
    return dashboard_ && dashboard_->Maps().IsCoveredByMaps(position);
}

void TGarminImgMap::ShowWholeMap() {
    if (dashboard_ && dashboard_->Maps().MapCount() > 0) ShowArea(dashboard_->Maps().TotalBounds());
}

void TGarminImgMap::QueryFeaturesAt(const TLatLong& position) {
    if (!dashboard_) return;
    dashboard_->SetQueryPosition(position);
    dashboard_->ListNearbyFeatures();
}

QString TGarminImgMap::GetStatusTextAt(const TLatLong& position) const {
    return dashboard_ ? dashboard_->Maps().MapNameAt(position) : QString();
}

QString TGarminImgMap::GetMapInfoText() const {
    if (!dashboard_) return {};
    const TGarminMapList& maps = dashboard_->Maps();
    for (int i = 0; i < maps.MapCount(); ++i) {
        const TGarminMapInfo& map = maps.GetMap(i);
        // The opened map is found by the path that Open stored. Without a file object behind the
        // entry, the rights notice from its record has to do.
        if (!SamePath(map.Record.FileName, MapFileName)) continue;
        if (map.File) return map.File->GetInfoText();
        return map.Record.RightsNotice;
    }
    return {};
}

// Builds a library-style record from the file's own description. A file without a description is
// named after its file name, so the record gets a name from one or the other.
std::optional<TCvnMapInfo> LoadImgRecord(const QString& path) {
    TGarminImgFile file;
    const TGarminImgDescriptionX description = file.Open(path);
    TCvnMapInfo record;
    record.FileName = path;
    record.SetName(description.Description.isEmpty() ? BaseNameOf(path) : description.Description);
    record.RightsNotice = description.Copyright;
    record.IsVectorMap = true;
    const TLatLongBox& b = description.Bounds;
    record.Bounds = b;
    // This entry is never listed; it exists only to turn the coverage and the rounded scale limits
    // into the XML that the record carries.
    TGarminMapInfo info;
    info.Coverage = b;
    info.MinScale = Round64(description.ScaleMin);
    info.MaxScale = Round64(description.ScaleMax);
    record.InfoText = info.SaveToXml();
    return record;
}
