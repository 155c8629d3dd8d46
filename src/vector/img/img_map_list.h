#pragma once

#include <QImage>
#include <QObject>

#include <array>
#include <memory>
#include <vector>

#include "maprecord/map_info.h"
#include "platform/settings.h"
#include "vector/img/img_drawing.h"
#include "vector/img/img_file.h"
#include "vector/img/img_query.h"

class TCvnGarminResources;

inline const TSetting<int> ImgBackground{"GarminImg", "Background", int(0xFFFFFFE6)};
inline const TSetting<bool> ImgShowCodes{"GarminImg", "Show Codes", false};

/// One listed IMG map: its record, its file while open, and where it is drawn.
struct TGarminMapInfo {
    /// Passes in a row in which the open file was not drawn.
    int Age = 0;
    TCvnMapInfo Record;
    std::unique_ptr<TGarminImgFile> File;
    bool Visible = true;
    bool Selected = false;
    double MinScale = 0;
    double MaxScale = 2147483647;
    TLatLongBox Coverage{};
    /// False marks a level that the map showed to be empty.
    std::array<bool, TGarminImgFile::LevelCount> LevelFlags{true, true, true, true, true, true, true};

    TLatLongBox RecordBox() const;
    bool GetLevelFlag(int index) const { return index >= 0 && index < int(LevelFlags.size()) && LevelFlags[index]; }
    /// Keeps the flags in the record's information text.
    void SetLevelFlag(int index, bool value);
    /// A text whose root is not "GARMIN_IMG" changes nothing.
    void LoadFromXml(const QString& text);
    QString SaveToXml() const;
    /// From the file itself.
    void ReadDescription(const QString& path);
};

/// What the drawing pass reads of the panel.
struct TImgDrawSettings {
    double DetailFactor = 1;
    int Master = 255, Areas = 255, Lines = 255, Points = 255, Text = 255;
    int OpenFileLimit = 100;
    /// Pixels: a map smaller on the screen is only outlined.
    int MinimumSize = 200;
    bool OutlineLabels = true;
    bool ForceLevel = false;
    int ForcedLevel = 0;
    bool Highlight = true;
    bool FeaturesShown = false;
    /// Off, the phases are drawn one after another straight onto the device, as on a page: slower, the same picture.
    bool OnThreads = true;
};

/// The IMG maps of one view, and the pass that draws them: which maps, at which level, in which order, and which to
/// keep open. Needs no window.
class TGarminMapList : public QObject {
    Q_OBJECT
public:
    static constexpr int LayerCount = 10;

    TGarminMapList();
    ~TGarminMapList() override;

    void AddMap(const TCvnMapInfo& record);
    void BeginUpdate() { ++updates_; }
    void EndUpdate();
    /// By the area of their boxes, smallest first.
    void SortMaps();
    void CloseMapFiles();
    int MapCount() const { return int(maps_.size()); }
    /// Throws for an index outside the list.
    TGarminMapInfo& GetMap(int index);
    const TGarminMapInfo& GetMap(int index) const { return const_cast<TGarminMapList*>(this)->GetMap(index); }
    void MoveSelected(bool up);
    void RemoveMap(const QUuid& guid);
    const TLatLongBox& TotalBounds() const { return totalBounds_; }
    bool IsCoveredByMaps(const TLatLong& position) const;
    QString MapNameAt(const TLatLong& position) const;
    int OpenFileCount() const { return openFiles_; }
    /// The last map, when its box is more than ten times the next one's.
    int BaseMapIndex() const;

    /// The table is not owned.
    void SetResources(const TCvnGarminResources* resources);
    const TCvnGarminResources* Resources() const { return resources_; }
    TImgDrawSettings Settings;
    /// ARGB: the land of every map.
    std::uint32_t BackgroundColor = 0xFFFFFFE6;
    std::vector<const TCvnGarminQueryObject*> SelectedResults;

    /// Draws the listed maps over the projection's viewport at that scale. `underlay` paints what lies below them,
    /// while their upper parts are drawn on other threads.
    void DrawMaps(QPainter& painter, const TMapProjection& projection, double scale,
                  const std::function<void()>& underlay = {});
    /// Queries every open, visible map, the last first; `take` gets each map's results.
    void QueryMaps(const TLatLong& position, double radius, const TLatLongBox& box, double scale,
                   const std::function<void(const TGarminMapInfo&, const TCvnGarminQuery&)>& take);

signals:
    /// The list or its order changed.
    void ListChanged();
    /// A map could not be read; it is left out until the list is opened again.
    void MapFailed(const QString& path, const QString& message);
    /// The information text of a map's record changed, for the library to keep.
    void RecordChanged(const TCvnMapInfo& record);
    /// A drawing pass has ended, with the files it left open.
    void PassDone();

private:
    void AddMapInfo(std::unique_ptr<TGarminMapInfo> map);
    bool OpenFile(TGarminMapInfo& map);
    void Prepare(TGarminMapInfo& map);
    struct TDrawJob {
        TGarminImgFile* File;
        int Zoom;
    };
    /// The subdivisions from `First` to before `Last` of a job.
    struct TDrawPiece {
        TGarminImgFile* File;
        int Zoom;
        int First;
        int Last;
    };
    /// The jobs' part `slice` of `slices` for those phases, in drawing order.
    static std::vector<TDrawPiece> Pieces(const std::vector<TDrawJob>& jobs, int phases, int slice, int slices);
    /// Queues the map's objects; gives whether any are drawn, which fills the map's land.
    bool DrawMap(TGarminMapInfo& map, const TMapProjection& projection, double scale, int level,
                 std::vector<TDrawJob>& jobs);
    /// Draws the jobs' objects over `underlay`, and the labels of `labelled`, which may hold other jobs too.
    void DrawJobs(QPainter& painter, const TMapProjection& projection, double scale, const std::vector<TDrawJob>& jobs,
                  const std::function<void()>& underlay, const std::vector<TDrawJob>& labelled);
    void CloseStalest();
    void Trim(const TLatLongBox& view, int level, double scale);
    void Outline(QPainter& painter, const TMapProjection& projection, const TLatLongBox& box, QColor color) const;
    void DrawHighlight(QPainter& painter, const TMapProjection& projection) const;

    std::vector<std::unique_ptr<TGarminMapInfo>> maps_;
    std::vector<QString> failed_;
    TLatLongBox totalBounds_{};
    int openFiles_ = 0;
    int updates_ = 0;
    const TCvnGarminResources* resources_ = nullptr;
    TCvnGarminScreenLabels labels_;
    /// The pictures of the phases above the areas, reused by the frames that follow.
    std::array<QImage, LayerCount> layers_;
};
