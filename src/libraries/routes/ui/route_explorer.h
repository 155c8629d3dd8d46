#pragma once

#include "libraries/routes/route.h"
#include "libraries/routes/ui/route_grid.h"
#include "libraries/ui/line_explorer.h"

/// The points of one route, with the tools that reorder and edit them. Its owner deletes it before the route goes.
class TRouteExplorer : public TLineExplorer {
    Q_OBJECT
public:
    TRouteExplorer(TCvnRoute& route, QWidget* parent);

    TCvnRoute& Route() const { return route_; }
    TCvnRouteGrid& Grid() const { return *grid_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    using TRun = TPointGrid::TRun;

    void BuildToolBar();
    QAction* AddTool(const QString& objectName, const QString& caption, const QIcon& icon, std::function<void()> run);
    /// `target` says where the selected block is to start; the tool is disabled when it cannot go there.
    void AddMoveTool(const QString& objectName, const QString& caption, const QIcon& icon,
                     std::function<int(TRun)> target);
    void BuildGridMenu();
    void UpdateActions();
    void ReportSelection();

    void EditDisplay();
    void DeleteSelected();
    void Invert();
    void EditPoint();

    TCvnRoute& route_;
    TCvnRouteGrid* grid_;
    QAction* invert_ = nullptr;
    QAction* selectAll_ = nullptr;
    std::vector<QAction*> needSelection_;
    std::vector<std::pair<QAction*, std::function<int(TRun)>>> moves_;
};
