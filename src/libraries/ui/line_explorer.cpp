#include "libraries/ui/line_explorer.h"

#include <QKeyEvent>
#include <QToolBar>

TLineExplorer::TLineExplorer(QWidget* parent, const QString& objectName, const QString& title)
    : TToolWindow(parent, objectName, title), toolBar_(Make<QToolBar>(this, "ToolBar")) {
    toolBar_->setIconSize({20, 20});
}

void TLineExplorer::AddFileTool(QAction* action) {
    toolBar_->insertAction(beforeFileTools_, action);
}

void TLineExplorer::AddAnalysisTool(QAction* action) {
    toolBar_->insertAction(beforeAnalysisTools_, action);
}

void TLineExplorer::SetToolPlaces(QAction* beforeFileTools, QAction* beforeAnalysisTools) {
    beforeFileTools_ = beforeFileTools;
    beforeAnalysisTools_ = beforeAnalysisTools;
}

bool TLineExplorer::NarrowSelection(QKeyEvent& event, TPointGrid& grid) {
    const auto run = grid.Selection();
    if (!run || run->Last <= run->First || !event.matches(QKeySequence::Cancel)) return false;
    grid.SelectPoint(grid.currentIndex().row());
    return true;
}

void TLineExplorer::ReportFirstSelected(const TPointGrid& grid) {
    const auto run = grid.Selection();
    emit OnPointSelected(run ? run->First : -1);
}

void TLineExplorer::closeEvent(QCloseEvent*) {
    emit OnExplorerClose();
}
