/*
 * Shows the points of one route in a grid and turns tool bar, menu and keyboard input into changes
 * to that route. Most tools act on the selection, a single run of rows. UpdateActions enables them
 * by that run and the number of points, after changes to the selection or the route, which is why
 * handlers take the selection's value without a test. Handlers that open a dialog or a question
 * check afterwards that the route, and where it matters the point, still exists.
 */
#include "libraries/routes/ui/route_explorer.h"

#include <QKeyEvent>
#include <QToolBar>

#include "core/translate.h"
#include "core/ui/help_button.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"
#include "libraries/routes/ui/route_dialogs.h"
#include "libraries/ui/line_style_edit.h"
#include "platform/format.h"

namespace {

constexpr int ExplorerHelp = 920;

}  // namespace

TRouteExplorer::TRouteExplorer(TCvnRoute& route, QWidget* parent)
    : TLineExplorer(parent, "RouteExplorer", route.Name),
      route_(route),
      grid_(Make<TCvnRouteGrid>(this, "RouteGrid", route)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->setMenuBar(toolBar_);
    layout->addWidget(grid_);
    resize(fontMetrics().averageCharWidth() * 122, fontMetrics().height() * 18);
    BuildToolBar();
    BuildGridMenu();
    RunGridWaitsAsTools(*grid_);

    connect(grid_, &TPointGrid::SelectionChanged, this, &TRouteExplorer::ReportSelection);
    // The empty row of a route without points holds none. Showing the point may open a map, whose questions let the
    // organiser's synchronisation rebuild the route or delete it meanwhile: the place is a copy, and the explorer
    // stays until the grid's double click is over.
    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& cell) {
        if (cell.row() >= route_.Count()) return;
        const TLatLong position = route_.GetPoint(cell.row()).Location();
        RunAsTool([&] { ReportErrors([&] { emit OnPointDblClick(position); }); });
    });
    connect(&route, &TCvnBaseLine::OnChange, this, &TRouteExplorer::UpdateActions);
    // No signal has come yet, so the first state of the actions is set directly.
    UpdateActions();
}

QAction* TRouteExplorer::AddTool(const QString& objectName, const QString& caption, const QIcon& icon,
                                 std::function<void()> run) {
    toolBar_->addAction(MakeTool(objectName, caption, icon, std::move(run)));
    return toolBar_->actions().back();
}

// `target` gives the row where the first point of the run lands. Of 10 points with rows 2 to 4
// selected, Move to End gives 10 - 3 = 7 and the run becomes 7 to 9; Move Down gives min(3, 7) =
// 3.
void TRouteExplorer::AddMoveTool(const QString& objectName, const QString& caption, const QIcon& icon,
                                 std::function<int(TRun)> target) {
    const auto move = [this, target] {
        const TRun run = grid_->Selection().value();
        const int first = target(run);
        route_.MovePoints(run.First, run.Count(), first);
        grid_->SelectRun({first, first + run.Count() - 1});
    };
    // The tool holds its own copy of `target` from the capture above; this one lets UpdateActions
    // ask where the run would go.
    moves_.emplace_back(AddTool(objectName, caption, icon, move), std::move(target));
}

void TRouteExplorer::BuildToolBar() {
    // Marks the front of the bar, the first of the two places handed to SetToolPlaces below.
    QAction* fileGap = toolBar_->addSeparator();
    AddTool("DisplayButton", Translate("G04730", "Display Options"), ToolIcon("palette"), [this] { EditDisplay(); });
    toolBar_->addSeparator();
    needSelection_.push_back(
        AddTool("TrashButton", Translate("G04740", "Delete"), ToolIcon("trash-2"), [this] { DeleteSelected(); }));
    toolBar_->addSeparator();
    AddMoveTool("MoveToEndButton", Translate("G04800", "Move to End"), ToolIcon("arrow-down-to-line"),
                [this](TRun run) { return route_.Count() - run.Count(); });
    AddMoveTool("MoveDownButton", Translate("G04790", "Move Down"), ToolIcon("arrow-down"),
                [this](TRun run) { return std::min(run.First + 1, route_.Count() - run.Count()); });
    AddMoveTool("MoveUpButton", Translate("G04780", "Move Up"), ToolIcon("arrow-up"),
                [](TRun run) { return std::max(run.First - 1, 0); });
    AddMoveTool("MoveToStartButton", Translate("G04770", "Move to Start"), ToolIcon("arrow-up-to-line"),
                [](TRun) { return 0; });
    invert_ =
        AddTool("InvertButton", Translate("G04810", "Invert Route"), ToolIcon("arrow-down-up"), [this] { Invert(); });
    toolBar_->addSeparator();
    // The profile follows the tools that reorder.
    SetToolPlaces(fileGap, AddStretch());
    AddTool("HelpButton", Translate("G00141", "Help"), ToolIcon("circle-help"), [] { ShowHelp(ExplorerHelp); });
    SetHelpContext(*this, ExplorerHelp);
    SetFileToolHints(Translate("G04710", "Export Route"), Translate("G04720", "Print Route"));
}

void TRouteExplorer::BuildGridMenu() {
    // Actions added to the grid run through RunAsTool, as handlers such as EditPoint open dialogs
    // during which the route may go.
    const auto add = [this](const QString& objectName, const QString& caption, std::function<void()> run) {
        grid_->addAction(MakeAction(this, objectName, caption, {}, [this, run = std::move(run)] { RunAsTool(run); }));
        return grid_->actions().back();
    };
    needSelection_.push_back(add("EditPoint", Translate("G04980", "Edit Point"), [this] { EditPoint(); }));
    selectAll_ = add("SelectAll", Translate("G01960", "Select &All"), [this] { grid_->selectAll(); });
    needSelection_.push_back(add("SelectPoint", Translate("G04970", "Select Point"),
                                 [this] { grid_->SelectPoint(grid_->currentIndex().row()); }));
    needSelection_.push_back(add("DeletePoint", Translate("G04990", "Delete Point"), [this] { DeleteSelected(); }));
    // This sets the key on the action pushed just above, so no other may be pushed in between.
    // With the widget context the key works while the grid itself has the focus.
    needSelection_.back()->setShortcut(QKeySequence::Delete);
    needSelection_.back()->setShortcutContext(Qt::WidgetShortcut);
}

void TRouteExplorer::UpdateActions() {
    const auto run = grid_->Selection();
    for (QAction* action : needSelection_) action->setEnabled(run.has_value());
    // A move that would leave the run in place is disabled: with rows 7 to 9 of 10 selected, Move
    // Down gives min(8, 7) = 7, the row where the run already starts.
    for (const auto& [action, target] : moves_) action->setEnabled(run && target(*run) != run->First);
    invert_->setEnabled(route_.Count() > 1);
    selectAll_->setEnabled(route_.Count() > 0);
}

void TRouteExplorer::ReportSelection() {
    UpdateActions();
    ReportFirstSelected(*grid_);
}

void TRouteExplorer::keyPressEvent(QKeyEvent* event) {
    // Keys that the grid's selection does not use go on to the base class.
    if (!NarrowSelection(*event, *grid_)) TLineExplorer::keyPressEvent(event);
}

void TRouteExplorer::EditDisplay() {
    TCvnTrackDisplayDlg dialog(this, Translate("G04820", "Route Display"), route_.Style());
    // LineGone is asked before `route_` is touched, as the route may have been deleted while the
    // dialog was open.
    if (dialog.Execute() && !LineGone()) route_.SetStyle(dialog.Style());
}

void TRouteExplorer::DeleteSelected() {
    const TRun run = grid_->Selection().value();
    // The organiser's synchronisation may add or take points while the question stands: the chosen ones are known by
    // their lives, so that no other point is deleted in the place of one of them.
    std::vector<std::weak_ptr<const void>> chosen;
    for (int index = run.First; index <= run.Last; ++index) chosen.push_back(route_.GetPoint(index).Lifetime());
    const auto isChosen = [&chosen](const TCvnRoutePoint& point) {
        const std::weak_ptr<const void> life = point.Lifetime();
        return std::ranges::any_of(chosen, [&life](const std::weak_ptr<const void>& each) {
            // Neither ordered before the other means the same owner. Unlike a comparison of
            // addresses, this also holds for a point that has since been freed and whose memory a
            // new one took.
            return !each.owner_before(life) && !life.owner_before(each);
        });
    };
    const QString question = run.Count() == 1
                                 ? Format(Translate("G04830", "Delete point %d?"), run.First + 1)
                                 : Format(Translate("G04840", "Delete points %d to %d?"), run.First + 1, run.Last + 1);
    if (ShowMessageBox(question, MessageKind::Confirmation, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok ||
        LineGone()) {
        return;
    }
    grid_->clearSelection();
    {
        const TUpdateLock lock(route_);
        // Going backwards keeps the rows still to be visited in place: deleting row 4 does not
        // shift rows 3 and 2. The whole route is searched, as the chosen points may have moved.
        for (int index = route_.Count() - 1; index >= 0; --index) {
            if (isChosen(route_.GetPoint(index))) route_.DeletePoint(index);
        }
    }
    // The point that followed the run has moved up into its first row: after rows 2 to 4 are
    // deleted, the former row 5 is at row 2.
    grid_->SelectPoint(run.First);
}

void TRouteExplorer::Invert() {
    // Taken before the route is reversed, so that the same points can be selected at their new
    // rows. Of 10 points, rows 2 to 4 become 9 - 4 = 5 to 9 - 2 = 7.
    const auto run = grid_->Selection();
    const int last = route_.Count() - 1;
    route_.Reverse();
    if (!run) return;
    grid_->SelectRun({last - run->Last, last - run->First});
    // The same rows may now hold other points.
    ReportSelection();
}

void TRouteExplorer::EditPoint() {
    const int index = grid_->Selection().value().First;
    const TCvnRoutePoint& point = route_.GetPoint(index);
    // A point that the organiser's synchronisation replaced while the dialog stood keeps the new one's values.
    const std::weak_ptr<const void> life = point.Lifetime();
    TRPEditDlg dialog(this, point);
    // An expired life also means that `point` refers to freed memory, so this test must precede
    // the search below.
    if (!dialog.Execute() || LineGone() || life.expired()) return;
    // Points before it may have come or gone meanwhile: the edit goes to the point where it now stands.
    const auto points = route_.Points();
    // Compares addresses, not values, as two points of a route may be alike.
    const auto at = std::ranges::find(points, &point, [](const TCvnRoutePoint& each) { return &each; });
    // ApplyTo may ask a question of its own, and checks the route and the point again after it.
    dialog.ApplyTo(route_, static_cast<int>(std::ranges::distance(points.begin(), at)));
}
