#pragma once

#include <functional>
#include <map>
#include <memory>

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
    /// A tool whose run keeps the explorer: should its line go meanwhile, as an exchange opened by the tool may delete
    /// it, the explorer goes only once the run is over.
    QAction* MakeTool(const QString& objectName, const QString& caption, const QIcon& icon, std::function<void()> run);
    /// Its line has gone. While a tool runs it goes out of sight, is deleted once the tool is over, and answers true;
    /// otherwise it answers false and its owner deletes it now.
    bool DismissAfterTool();

signals:
    /// The first selected point, or -1.
    void OnPointSelected(int index);
    void OnPointDblClick(const TLatLong& position);
    void OnExplorerClose();

protected:
    TLineExplorer(QWidget* parent, const QString& objectName, const QString& title);

    /// The tools that others add go before these two.
    void SetToolPlaces(QAction* beforeFileTools, QAction* beforeAnalysisTools);
    /// The hints of the export and print tools that others add, in the words of this kind of line.
    void SetFileToolHints(const QString& exportHint, const QString& printHint);
    /// What is added after it stands at the tool bar's right edge; answers its place.
    QAction* AddStretch();
    /// Escape selects the current point alone, and never closes the explorer; gives whether the key was Escape.
    static bool NarrowSelection(QKeyEvent& event, TPointGrid& grid);
    /// Tells the selection's first point, or -1.
    void ReportFirstSelected(const TPointGrid& grid);
    /// Runs one of its own commands as a tool, so that a line that goes while the command's windows wait for the
    /// user leaves the explorer in place until the command returns.
    void RunAsTool(const std::function<void()>& run);
    /// The grid's drag and menu run as tools too: the line may go while the user holds them open.
    void RunGridWaitsAsTools(TPointGrid& grid);
    /// The line went while a tool waited for the user: the tool leaves it alone from then on.
    bool LineGone() const { return dismissed_; }

    void closeEvent(QCloseEvent* event) override;

    QToolBar* toolBar_;

private:
    QAction* beforeFileTools_ = nullptr;
    /// By the tools' object names.
    std::map<QString, QString> fileToolHints_;
    QAction* beforeAnalysisTools_ = nullptr;
    int running_ = 0;
    bool dismissed_ = false;
};

/// The one explorer of each line that has one open, kept by the library window. An explorer is a sibling of that
/// window, so that it shows while the window is hidden.
template <class Line, class Explorer>
class TLineExplorers {
public:
    Explorer* Of(const Line* line) const {
        const auto found = explorers_.find(line);
        return found == explorers_.end() ? nullptr : found->second.get();
    }
    Explorer& Add(const Line& line, std::unique_ptr<Explorer> explorer) {
        return *(explorers_[&line] = std::move(explorer));
    }
    /// Before the line goes. An explorer that runs a tool, whose own window may be what deletes the line, goes once
    /// the tool is over, and from now on it no longer reaches `owner`.
    void Erase(const Line* line, const QObject* owner) {
        auto node = explorers_.extract(line);
        if (node.empty()) return;
        node.mapped()->disconnect(owner);
        if (node.mapped()->DismissAfterTool()) node.mapped().release();
    }
    /// Lets go of a closing explorer: it is still handling its own closing, so it is deleted later, and from now
    /// on it no longer reaches `owner`.
    void Release(const Line& line, const QObject* owner) {
        Explorer* explorer = explorers_.extract(&line).mapped().release();
        explorer->disconnect(owner);
        explorer->deleteLater();
    }
    /// Titles each with its line's path in `library`.
    template <class Library>
    void Rename(const Library& library) const {
        for (const auto& [line, explorer] : explorers_) explorer->setWindowTitle(library.PathOf(line));
    }

private:
    std::map<const Line*, std::unique_ptr<Explorer>> explorers_;
};
