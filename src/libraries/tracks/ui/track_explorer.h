#pragma once

#include "libraries/tracks/ui/track_grid.h"
#include "libraries/ui/line_explorer.h"

/// What explorers need of the rest of the program. All of it is optional.
struct TTrackServices {
    THeightSource QueryElevation;
    std::function<void(const QString& name, const TLatLong& position)> CreateWaypoint;
    /// Each gives the points of the drags that it knows, and none for the others.
    std::vector<std::function<TTrackPoints(const QMimeData& data)>> DropReaders;
};

/// The points of one track, with the tools that work on them. Its owner deletes it before the track goes.
class TTrackExplorer : public TLineExplorer {
    Q_OBJECT
public:
    TTrackExplorer(TCvn3Track& track, const TTrackServices& services, QWidget* parent);

    TCvn3Track& Track() const { return track_; }
    TCvnTrackGrid& Grid() const { return *grid_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct TUndo {
        TTrackPoints Points;
        /// The track right after the tool, to tell which points were recorded since.
        std::uint64_t Revision = 0;
        int Count = 0;
    };

    void BuildToolBar();
    QAction* AddTool(const QString& objectName, const QString& caption, const QIcon& icon,
                     void (TTrackExplorer::*run)());
    void UpdateActions();
    void ReportSelection();
    void ShowGridMenu(const QPoint& point);
    void ForgetUndo();
    void ReplaceWithUndo(TTrackPoints points);

    void EditDisplay();
    void DeleteSelected();
    void ShowAverage();
    void ShowArea();
    void FillElevations();
    void RecalcSpeeds();
    void Reduce();
    void Invert();
    void Undo();
    void EditPoint();
    void ToggleSegment(int index);

    TCvn3Track& track_;
    const TTrackServices& services_;
    TCvnTrackGrid* grid_;
    QAction* deleteAction_ = nullptr;
    QAction* undoAction_ = nullptr;
    std::vector<QAction*> needPoints_;
    std::optional<TUndo> undo_;
};
