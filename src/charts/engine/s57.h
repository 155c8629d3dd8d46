#pragma once

#include <functional>

#include "charts/cell/enc_cell.h"
#include "charts/engine/enc_query.h"
#include "charts/engine/s57_map_info.h"

class QPainter;
class TCvnVectorMapping;
class TEncRenderer;

/// The factors on the compilation scale that give a chart without a limit its `DisplayScale`. They are not saved.
struct TEncScaleFactors {
    /// For a chart whose centre lies on a coarser one.
    int Covered = 20;
    int Other = 20;
};

TEncScaleFactors& EncScaleFactors();

/// The S-57 engine: a collection of charts, which it opens, draws and queries. For the interface thread.
class TS57 {
public:
    TS57();
    ~TS57();

    /// Called once for a cell with flaws; setting `abort` refuses the cell.
    std::function<void(const QString& fileName, const QString& message, bool& abort)> OnError;
    /// Called after a rendering that had to open a chart.
    std::function<void()> OnChartOpened;
    /// Whether updates are looked for in the whole exchange set, not only beside the cell.
    bool SearchUpdateFiles = true;
    /// Whether the settings name each cell while it is opened, so that the next start knows which one ended the
    /// program; two flushes to the disk each time. A reading that writes nothing else has no use for it.
    bool NoteOpenings = true;
    /// Drawn over the charts in the query shading.
    std::shared_ptr<const TMetricsObject> HighlightedObject;

    /// The coarsest chart comes first.
    const std::vector<TS57MapInfo>& Charts() const { return charts_; }
    /// The path stands in for a chart without a name.
    QString GetChartName(int index) const;
    /// The box around all charts.
    std::optional<TLatLongBox> Extent() const;

    /// Between these two, added charts are not sorted.
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    /// False when the cell is passed over or refused, and for "WORLDMAP:". Throws with the file's name in the message.
    /// A chart of the same file is replaced, and keeps its limits.
    bool AddChartFile(const QString& fileName, bool keepOpen);
    /// Adds a chart's stored form, in place of a chart of the same file.
    void AddChartInfo(const QByteArray& text);
    QByteArray CollectionToString() const;
    /// Throws EBadData, and then leaves the collection as it was.
    void CollectionFromString(const QByteArray& text);
    void AssignDefaultDisplayScales();

    QString CollectionDescription() const;
    /// Name and scale of the most detailed chart there; empty when there is none.
    QString ChartNameAt(const TLatLong& position) const;
    bool IsCovered(const TLatLong& position) const;

    /// Draws the charts over what is there, into the mapping's rectangle, opening them as needed. Charts outside
    /// their scale limits are outlined. The display settings are read each time. With the back buffer, a view that
    /// has not changed is only copied. `dayColours` replaces a dark colour table, for paper.
    void Render(QPainter& painter, const TCvnVectorMapping& mapping, bool useBackBuffer = false,
                bool dayColours = false);
    void InvalidateBackBuffer();

    /// A node for each open chart with objects within ten pixels of the position, the most detailed chart first.
    std::vector<TEncQueryNode> QueryObjectsAt(const TCvnVectorMapping& mapping, const TLatLong& position) const;
    /// From the most detailed open chart that has a depth area there; nothing on its land.
    std::optional<TDepthRange> DepthAt(const TLatLong& position) const;

private:
    /// Null when the cell is passed over or refused.
    std::shared_ptr<TEncChart> OpenChart(const QString& fileName) const;
    bool TryOpen(TS57MapInfo& chart) const;
    TS57MapInfo* FindChart(const QString& fileName);
    void CollectionChanged();

    std::vector<TS57MapInfo> charts_;
    int updateCount_ = 0;
    bool sorted_ = true;
    std::unique_ptr<TEncRenderer> renderer_;
};
