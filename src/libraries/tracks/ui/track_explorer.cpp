/*
 * Shows the points of one track in a grid under a tool bar, and carries out the tools that work on
 * them. Buttons, the grid's context menu and the Delete key lead to private methods that change
 * the track directly, and the track's change signal then brings the buttons up to date. Reducing,
 * inverting and editing a point share one step that keeps the earlier points for a single undo,
 * tied to the track's revision. Tools that change the track after a dialog or question first check
 * that it still exists, since it may be deleted while the user decides.
 */
#include "libraries/tracks/ui/track_explorer.h"

#include <QKeyEvent>
#include <QMenu>
#include <QToolBar>

#include <algorithm>

#include "core/geo/area.h"
#include "core/translate.h"
#include "core/ui/help_button.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"
#include "libraries/line_defaults.h"
#include "libraries/tracks/ui/tool_dialogs.h"
#include "libraries/ui/line_style_edit.h"
#include "platform/format.h"

namespace {

constexpr int ExplorerHelp = 820;

}  // namespace

TTrackExplorer::TTrackExplorer(TCvn3Track& track, const TTrackServices& services, QWidget* parent)
    : TLineExplorer(parent, "TrackExplorer", track.Name),
      track_(track),
      services_(services),
      grid_(Make<TCvnTrackGrid>(this, "TrackGrid", track)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->setSpacing(0);
    layout->addWidget(toolBar_);
    layout->addWidget(grid_);
    // The size follows the font: with characters averaging 7 pixels and lines of 16, the window
    // opens at 791 by 320.
    resize(fontMetrics().averageCharWidth() * 113, fontMetrics().height() * 20);
    BuildToolBar();
    RunGridWaitsAsTools(*grid_);

    grid_->ReadDrop = [this](const QMimeData& data) {
        // The first reader that finds points wins, so the order of the readers decides when two of
        // them know the same drag. An empty result makes the grid refuse the drop.
        for (const auto& read : services_.DropReaders) {
            if (TTrackPoints points = read(data); !points.empty()) return points;
        }
        return TTrackPoints();
    };
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QWidget::customContextMenuRequested, this, &TTrackExplorer::ShowGridMenu);
    connect(grid_, &TCvnTrackGrid::SelectionChanged, this, &TTrackExplorer::ReportSelection);
    // The empty row of a track without points holds none. Showing the point may open a map, whose questions let the
    // organiser's synchronisation delete the track meanwhile: the explorer stays until the grid's double click is over.
    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& cell) {
        if (cell.row() >= track_.Count()) return;
        // A copy, so the position that the receivers get stays valid even if the track's points
        // change while they work.
        const TLatLong position = track_.GetPoint(cell.row()).Location;
        RunAsTool([&] { ReportErrors([&] { emit OnPointDblClick(position); }); });
    });
    // A change made elsewhere arrives here too, and so drops an undo that no longer fits the
    // track.
    connect(&track, &TCvnBaseLine::OnChange, this, &TTrackExplorer::UpdateActions);
    UpdateActions();
}

// Binds a member function to this explorer as the button's callback. The order of the calls is the
// order on the tool bar.
QAction* TTrackExplorer::AddTool(const QString& objectName, const QString& caption, const QIcon& icon,
                                 void (TTrackExplorer::*run)()) {
    QAction* action = MakeTool(objectName, caption, icon, [this, run] { (this->*run)(); });
    toolBar_->addAction(action);
    return action;
}

void TTrackExplorer::BuildToolBar() {
    QAction* fileGap = toolBar_->addSeparator();
    AddTool("DisplayButton", Translate("TrackTools.Display", "Display Options"), ToolIcon("palette"),
            &TTrackExplorer::EditDisplay);
    toolBar_->addSeparator();
    deleteAction_ = AddTool("TrashButton", Translate("TrackTools.Delete", "Delete"), ToolIcon("trash-2"),
                            &TTrackExplorer::DeleteSelected);
    toolBar_->addSeparator();
    // Assigned within the list below. Braces evaluate their elements from left to right, which
    // also fixes the order of those six buttons.
    QAction* interpolate = nullptr;
    needPoints_ = {
        AddTool("AverageButton", Translate("TrackTools.Average", "Average Location"), ToolIcon("locate-fixed"),
                &TTrackExplorer::ShowAverage),
        AddTool("AreaButton", Translate("TrackTools.Area", "Area"), ToolIcon("land-plot"), &TTrackExplorer::ShowArea),
        interpolate = AddTool("InterpolateButton", Translate("TrackTools.Interpolate", "Interpolate Elevations"),
                              ToolIcon("mountain"), &TTrackExplorer::FillElevations),
        AddTool("RecalcButton", Translate("TrackTools.Speed", "Calculate Speed"), ToolIcon("gauge"),
                &TTrackExplorer::RecalcSpeeds),
        AddTool("ReduceButton", Translate("TrackTools.Reduce", "Reduce Track"), ToolIcon("shrink"),
                &TTrackExplorer::Reduce),
        AddTool("InvertButton", Translate("TrackTools.Invert", "Invert Track"), ToolIcon("arrow-down-up"),
                &TTrackExplorer::Invert)};
    undoAction_ = AddTool("UndoButton", Translate("TrackTools.Undo", "Undo Reduction"), ToolIcon("undo-2"),
                          &TTrackExplorer::Undo);
    AddStretch();
    toolBar_->addAction(MakeAction(this, "HelpButton", Translate("G00141", "Help"), ToolIcon("circle-help"),
                                   [] { ShowHelp(ExplorerHelp); }));
    SetHelpContext(*this, ExplorerHelp);
    // The profile follows the area.
    SetToolPlaces(fileGap, interpolate);
    SetFileToolHints(Translate("G05220", "Export Track"), Translate("G05030", "Print Track"));
}

// Runs after each change of the track or the selection. A single point is enough to enable the
// tools in `needPoints_`, so those that need more test it themselves: with one point, Invert does
// nothing and Reduce throws its message.
void TTrackExplorer::UpdateActions() {
    for (QAction* action : needPoints_) action->setEnabled(track_.Count() > 0);
    deleteAction_->setEnabled(grid_->Selection().has_value());
    // Recording appends without moving the revision; after any other change the undo would drop points.
    if (undo_ && track_.Revision() != undo_->Revision) undo_.reset();
    undoAction_->setEnabled(undo_.has_value());
}

void TTrackExplorer::ReportSelection() {
    UpdateActions();
    ReportFirstSelected(*grid_);
}

// Delete triggers the action instead of calling the method, so the key does nothing while the
// button is disabled for want of a selection. Other keys go to the grid's selection first, and
// reach the base class only when that does not take them.
void TTrackExplorer::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Delete)) {
        deleteAction_->trigger();
    } else if (!NarrowSelection(*event, *grid_)) {
        TLineExplorer::keyPressEvent(event);
    }
}

void TTrackExplorer::ShowGridMenu(const QPoint& point) {
    const int row = grid_->rowAt(point.y());
    // Empty space below the rows stands for the last point: `rowAt` gives -1 there, so with 5
    // points `clicked` is 4. Without points the count gives -1 as well, which is raised to 0 and
    // then fails the range test for the segment item.
    const int clicked = std::max(row < 0 ? track_.Count() - 1 : row, 0);
    // Editing and deleting work on this selected run, while selecting a point and toggling a
    // segment work on the clicked row. The two may differ.
    const auto run = grid_->Selection();
    auto* menu = Make<QMenu>(this, "GridPopupMenu");
    // `popup` returns at once, so the menu has to outlive this method and delete itself.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto add = [this, menu](const QString& objectName, const QString& caption, std::function<void()> action) {
        menu->addAction(MakeAction(menu, objectName, caption, {}, [this, action = std::move(action)] {
            // After the menu has gone, since a dialog's event loop would delete it under its own feet.
            QMetaObject::invokeMethod(
                this, [this, action] { RunAsTool([&action] { ReportErrors(action); }); }, Qt::QueuedConnection);
        }));
    };
    add("SelectAll", Translate("G01960", "Select &All"), [this] { grid_->selectAll(); });
    add("SelectPoint", Translate("TrackTools.SelectPoint", "Select &Point"),
        [this, clicked] { grid_->SelectPoint(clicked); });
    menu->addSeparator();
    if (run && run->First == run->Last)
        add("EditPoint", Translate("TrackTools.EditPoint", "&Edit Point"), [this] { EditPoint(); });
    // The first point has none before it to be joined to or split from. In a track of 5 points the
    // item is offered for indexes 1 to 4.
    if (clicked > 0 && clicked < track_.Count()) {
        add("ToggleSegment",
            track_.IsSegmentStart(clicked) ? Translate("TrackTools.Join", "&Join Segments")
                                           : Translate("TrackTools.Split", "&Start new Segment"),
            [this, clicked] { ToggleSegment(clicked); });
        menu->addSeparator();
    }
    add("DeletePoint", Translate("TrackTools.DeletePoint", "&Delete Point"), [this] { DeleteSelected(); });
    // Refers to the item added just above, so nothing may be added in between.
    menu->actions().back()->setEnabled(run.has_value());
    menu->popup(grid_->viewport()->mapToGlobal(point));
}

void TTrackExplorer::ToggleSegment(int index) {
    grid_->SelectPoint(index);
    if (track_.IsSegmentStart(index)) {
        track_.ClearSegmentStart(index);
    } else {
        track_.SetSegmentStart(index);
    }
}

void TTrackExplorer::EditDisplay() {
    TCvnTrackDisplayDlg dialog(this, Translate("TrackTools.DisplayTitle", "Track Display"), track_.Style());
    if (dialog.Execute() && !LineGone()) track_.SetStyle(dialog.Style());
}

// Both ends of the run are inclusive and count from 0: a run from 2 to 4 asks about points 3 to 5
// and deletes three points.
void TTrackExplorer::DeleteSelected() {
    const auto run = grid_->Selection();
    if (!run) return;
    // Points recorded while the question stands leave the chosen ones where they are; any other change moves them.
    const std::uint64_t revision = track_.Revision();
    const QString question =
        run->First == run->Last
            ? Format(Translate("TrackTools.ConfirmPoint", "Delete point %d?"), run->First + 1)
            : Format(Translate("TrackTools.ConfirmPoints", "Delete points %d to %d?"), run->First + 1, run->Last + 1);
    // The order of the tests matters: the revision may be read only once it is known that the
    // track still exists.
    if (ShowMessageBox(question, MessageKind::Confirmation, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok ||
        LineGone() || track_.Revision() != revision) {
        return;
    }
    {
        // A segment that loses its first point must not become joined to the one before.
        const TUpdateLock lock(track_);
        const auto deleted = track_.Points().subspan(run->First, run->Last - run->First + 1);
        // Done before the deletion, while `Last + 1` still names the point that follows. With
        // segments starting at 0 and 3, deleting 3 to 4 makes point 5 a start, and it then moves
        // down to index 3.
        if (std::ranges::any_of(deleted, &TCvnTrackPoint::StartsSegment)) track_.SetSegmentStart(run->Last + 1);
        track_.DeletePoints(run->First, run->Last);
    }
    // This index now holds the point that followed the run, if there was one.
    grid_->SelectPoint(run->First);
    ReportSelection();
}

void TTrackExplorer::ShowAverage() {
    const TLatLong position = AveragePosition(track_.Points());
    // Stays empty without the service, and the dialog then has no button for it. Name and position
    // are captured by value, so the waypoint matches what the dialog shows even if the track
    // changes while it is open.
    std::function<void()> create;
    if (services_.CreateWaypoint)
        create = [this, name = track_.Name, position] { services_.CreateWaypoint(name, position); };
    TAverageDlg(this, track_.Name, position, create).Execute();
}

void TTrackExplorer::ShowArea() {
    TAreaDisplayDlg(this, ComputeTrackArea(PositionsOf(track_.Points()))).Execute();
}

// Without an elevation source the answer is taken as No and nothing is asked, so the altitudes are
// interpolated. Cancel matches neither test at the end and leaves the track alone.
void TTrackExplorer::FillElevations() {
    const auto answer =
        !services_.QueryElevation
            ? QMessageBox::No
            : ShowMessageBox(Translate("TrackTools.UseElevations", "Fill in data from elevation library?"),
                             MessageKind::Confirmation, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (LineGone()) return;
    if (answer == QMessageBox::Yes) FillAltitudes(track_, services_.QueryElevation);
    if (answer == QMessageBox::No) InterpolateAltitudes(track_);
}

void TTrackExplorer::RecalcSpeeds() {
    track_.RecalcLegsAndSpeeds();
    // The column texts are read from the track when asked for, so a repaint is enough to show the
    // new values.
    grid_->viewport()->update();
    UpdateActions();
}

// Reduce and EditPoint call this before their dialog opens, so the earlier undo is gone even when
// the user cancels.
void TTrackExplorer::ForgetUndo() {
    undo_.reset();
    UpdateActions();
}

// The old points are copied before `SetPoints` replaces them; revision and count are read after
// it, so that they describe the new track. Reducing 100 points to 40 stores the 100 with a count
// of 40. If 5 more are then recorded, Undo restores the 100 and appends the points from index 40
// on, 105 in all.
void TTrackExplorer::ReplaceWithUndo(TTrackPoints points) {
    TTrackPoints before(track_.Points().begin(), track_.Points().end());
    track_.SetPoints(std::move(points));
    undo_ = {std::move(before), track_.Revision(), track_.Count()};
    ReportSelection();
}

void TTrackExplorer::Reduce() {
    if (track_.Count() <= 2) {
        throw ECorvane(Translate("TrackTools.TooShort", "Cannot reduce tracks with less than three points"));
    }
    ForgetUndo();
    TTrackReduceDlg dialog(this, track_, TrackDefaults::CrossTrackError.Get());
    // Worked out anew, for the track may have been recording meanwhile.
    if (dialog.Execute() && !LineGone()) ReplaceWithUndo(ReducedPoints(track_.Points(), dialog.MaximumError()));
}

void TTrackExplorer::Invert() {
    // With fewer than two points an undo from an earlier tool is left standing.
    if (track_.Count() >= 2) ReplaceWithUndo(InvertedPoints(track_.Points()));
}

void TTrackExplorer::EditPoint() {
    const auto run = grid_->Selection();
    if (!run) return;
    ForgetUndo();
    const std::uint64_t revision = track_.Revision();
    TTrackPointEditDlg dialog(this, track_.GetPoint(run->First));
    // The point is no longer the one edited when the track changed other than by recording.
    if (!dialog.Execute() || LineGone() || track_.Revision() != revision) return;
    // Copied after the dialog, so that points recorded meanwhile are kept. They were appended, so
    // the index still names the edited point.
    TTrackPoints points(track_.Points().begin(), track_.Points().end());
    points.at(run->First) = dialog.Point();
    ReplaceWithUndo(std::move(points));
}

void TTrackExplorer::Undo() {
    // Drops an undo that the track has outgrown, so that what remains below fits the present
    // points.
    UpdateActions();
    if (!undo_) return;
    // Emptied before `SetPoints`, so that a change signalled from there finds no undo, and the
    // same one cannot be applied twice.
    TUndo undo = *std::exchange(undo_, std::nullopt);
    // An unchanged revision means that points were only appended, so the track has at least
    // `Count` of them and this span is valid, though it may be empty.
    std::ranges::copy(track_.Points().subspan(undo.Count), std::back_inserter(undo.Points));
    track_.SetPoints(std::move(undo.Points));
    ReportSelection();
}
