/*
 * Gives an explorer its tool bar and counts the tools that are running, so that the window
 * outlives any tool whose line goes meanwhile. MakeTool, RunAsTool and the grid's waits share that
 * count, and DismissAfterTool reads it to decide who deletes the explorer. Places and hints should
 * be set before tools are added, because adding reads them.
 */
#include "libraries/ui/line_explorer.h"

#include <QKeyEvent>
#include <QScopeGuard>
#include <QToolBar>

#include <algorithm>

TLineExplorer::TLineExplorer(QWidget* parent, const QString& objectName, const QString& title)
    : TToolWindow(parent, objectName, title), toolBar_(Make<QToolBar>(this, "ToolBar")) {
    toolBar_->setIconSize({20, 20});
}

void TLineExplorer::AddFileTool(QAction* action) {
    if (const auto hint = fileToolHints_.find(action->objectName()); hint != fileToolHints_.end())
        action->setToolTip(hint->second);
    // With no place set, insertAction appends to the end of the tool bar.
    toolBar_->insertAction(beforeFileTools_, action);
    if (beforeFileTools_) beforeFileTools_->setVisible(true);
}

void TLineExplorer::SetFileToolHints(const QString& exportHint, const QString& printHint) {
    fileToolHints_ = {{"ExportButton", exportHint}, {"PrintButton", printHint}};
}

QAction* TLineExplorer::AddStretch() {
    auto* stretch = Make<QWidget>(toolBar_, "ToolBarStretch");
    stretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return toolBar_->addWidget(stretch);
}

void TLineExplorer::AddAnalysisTool(QAction* action) {
    toolBar_->insertAction(beforeAnalysisTools_, action);
}

QAction* TLineExplorer::MakeTool(const QString& objectName, const QString& caption, const QIcon& icon,
                                 std::function<void()> run) {
    return MakeAction(this, objectName, caption, icon, [this, run = std::move(run)] { RunAsTool(run); });
}

void TLineExplorer::RunAsTool(const std::function<void()>& run) {
    ++running_;
    // Posted from here, below any loop of the tool's own windows, the deletion waits for the tool to return.
    const auto over = qScopeGuard([this] {
        // Runs can nest: a tool that starts a grid wait takes the count from 1 to 2 and back to 1,
        // which deletes nothing; only the return to 0 does. The guard also counts down when `run`
        // throws.
        if (--running_ == 0 && dismissed_) deleteLater();
    });
    run();
}

void TLineExplorer::RunGridWaitsAsTools(TPointGrid& grid) {
    grid.RunWaiting = [this](const std::function<void()>& wait) { RunAsTool(wait); };
}

// True means the explorer now deletes itself, so the caller must give up ownership without
// deleting it, as TLineExplorers::Erase does with release().
bool TLineExplorer::DismissAfterTool() {
    if (running_ == 0) return false;
    dismissed_ = true;
    hide();
    return true;
}

void TLineExplorer::SetToolPlaces(QAction* beforeFileTools, QAction* beforeAnalysisTools) {
    beforeFileTools_ = beforeFileTools;
    beforeAnalysisTools_ = beforeAnalysisTools;
    // A gap after the file tools shows once there are some.
    if (beforeFileTools_ && beforeFileTools_->isSeparator()) beforeFileTools_->setVisible(false);
}

// The row is clamped because it may be -1 when there is no current cell, which becomes 0; with 5
// rows, a row of 7 would become 4. An empty grid selects nothing, yet the key still counts as
// handled.
bool TLineExplorer::NarrowSelection(QKeyEvent& event, TPointGrid& grid) {
    if (!event.matches(QKeySequence::Cancel)) return false;
    // Escape is Select Point, never a close: the point of the row last pressed, kept within the rows there are.
    if (const int rows = grid.model() ? grid.model()->rowCount() : 0; rows > 0)
        grid.SelectPoint(std::clamp(grid.currentIndex().row(), 0, rows - 1));
    return true;
}

void TLineExplorer::ReportFirstSelected(const TPointGrid& grid) {
    const auto run = grid.Selection();
    emit OnPointSelected(run ? run->First : -1);
}

void TLineExplorer::closeEvent(QCloseEvent*) {
    // The owner learns of the closing while this handler is still on the stack, so it must not
    // delete the explorer at once; TLineExplorers::Release defers that.
    emit OnExplorerClose();
}
