#pragma once

#include "core/ui/dialog.h"
#include "libraries/tracks/ui/track_grid.h"

class QToolBar;

/// What explorers need of the rest of the program. All of it is optional.
struct TTrackServices {
    THeightSource QueryElevation;
    std::function<void(const QString& name, const TLatLong& position)> CreateWaypoint;
    /// Each gives the points of the drags that it knows, and none for the others.
    std::vector<std::function<TTrackPoints(const QMimeData& data)>> DropReaders;
};

/// The points of one track, with the tools that work on them. Its owner deletes it before the track goes.
class TTrackExplorer : public TToolWindow {
    Q_OBJECT
public:
    TTrackExplorer(TCvn3Track& track, const TTrackServices& services, QWidget* parent);

    TCvn3Track& Track() const { return track_; }
    TCvnTrackGrid& Grid() const { return *grid_; }
    /// For export and print, which lead the tool bar.
    void AddFileTool(QAction* action);
    /// For the profile, which follows the area.
    void AddAnalysisTool(QAction* action);

signals:
    /// The first selected point, or -1.
    void OnPointSelect(int index);
    void OnPointDblClick(const TLatLong& position);
    void OnExplorerClose();

protected:
    void closeEvent(QCloseEvent* event) override;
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
    QToolBar* toolBar_;
    TCvnTrackGrid* grid_;
    QAction* afterFileTools_ = nullptr;
    QAction* afterAnalysisTools_ = nullptr;
    QAction* deleteAction_ = nullptr;
    QAction* undoAction_ = nullptr;
    std::vector<QAction*> needPoints_;
    std::optional<TUndo> undo_;
};
