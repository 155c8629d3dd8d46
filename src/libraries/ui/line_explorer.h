#pragma once

#include "core/types.h"
#include "core/ui/dialog.h"
#include "libraries/ui/point_grid.h"

class QToolBar;

/// What the explorers of one track or one route share: a tool bar into which other folders put their file and
/// analysis tools, a grid of the points, and the signals that the library window follows.
class TLineExplorer : public TToolWindow {
    Q_OBJECT
public:
    /// For export and print, which lead the tool bar.
    void AddFileTool(QAction* action);
    /// For the profile, which goes where the explorer says.
    void AddAnalysisTool(QAction* action);

signals:
    /// The first selected point, or -1.
    void OnPointSelected(int index);
    void OnPointDblClick(const TLatLong& position);
    void OnExplorerClose();

protected:
    TLineExplorer(QWidget* parent, const QString& objectName, const QString& title);

    /// The tools that others add go before these two.
    void SetToolPlaces(QAction* beforeFileTools, QAction* beforeAnalysisTools);
    /// Escape narrows a selection of several points to the current one; gives whether it did.
    static bool NarrowSelection(QKeyEvent& event, TPointGrid& grid);
    /// Tells the selection's first point, or -1.
    void ReportFirstSelected(const TPointGrid& grid);

    void closeEvent(QCloseEvent* event) override;

    QToolBar* toolBar_;

private:
    QAction* beforeFileTools_ = nullptr;
    QAction* beforeAnalysisTools_ = nullptr;
};
