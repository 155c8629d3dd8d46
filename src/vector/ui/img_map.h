#pragma once

#include "mapview/vector/new_vector_map.h"
#include "vector/ui/img_dashboard.h"

/// Where the IMG maps of the map library come from: set by the program at start-up.
using TImgRecordSource = std::function<std::vector<TCvnMapInfo>()>;

/// The map kind of Garmin IMG maps. It shows the opened map and every other IMG map of the library wherever they
/// cover the view, over the world outline or a plain land colour. Its dashboard keeps the maps and their settings.
class TGarminImgMap : public TNewVectorMap {
    Q_OBJECT
public:
    /// `libraryMaps` gives the records of the library's IMG maps, of which it opens those that its source names as
    /// `Cells`, or all when it names none.
    explicit TGarminImgMap(TImgRecordSource libraryMaps = {}, QWidget* parent = nullptr);
    ~TGarminImgMap() override;

    void Open(const TMapSource& source) override;
    void PaintMap(QPainter& painter, const TMapProjection& projection) override;
    bool IsOnMap(const TLatLong& position) const override;
    bool ShowsObjectAt(const TLatLong& position) const override { return IsValidLatLong(position); }
    void ShowWholeMap() override;
    TDashboardFrame* GetDashboardFrame() override { return dashboard_; }
    void QueryFeaturesAt(const TLatLong& position) override;
    QString GetStatusTextAt(const TLatLong& position) const override;
    /// The copyright, levels and object counts of the opened map, once it has been drawn.
    QString GetMapInfoText() const override;
    const TCvnMapInfo* GetMapRecord() const override { return record_ ? &*record_ : nullptr; }
    TGarminImgDashboardFrame& Dashboard() { return *dashboard_; }

protected:
    bool HasOwnNightColors() const override { return true; }
    /// The world or the background colour lies under the maps.
    bool FillsViewport() const override { return dashboard_ != nullptr; }

private:
    TImgRecordSource libraryMaps_;
    QPointer<TGarminImgDashboardFrame> dashboard_;
    std::optional<TCvnMapInfo> record_;
};

/// The record of an IMG file opened by its path. Throws for a file that is no IMG map.
std::optional<TCvnMapInfo> LoadImgRecord(const QString& path);
