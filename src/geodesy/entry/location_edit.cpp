/*
 * Keeps one position across two tabs, latitude and longitude on the first and a grid panel on the
 * second. Reading, setting and change signals go by page_, not by the tab that happens to be
 * current. A turn of the tabs goes through PageChosen, which turns back, has PositionForNextPage
 * settle a position with the user, and only then moves on and fills the new page. The grid panel
 * is thrown away and built anew when the settings change, with held_ standing in for fields that
 * cannot be read.
 */
#include "geodesy/entry/location_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMenu>
#include <QTabWidget>

#include "core/objects/base_waypoint.h"
#include "core/objects/observers.h"
#include "core/ui/dialog.h"
#include "core/ui/message_box.h"
#include "core/units/angle_parser.h"
#include "geodesy/entry/angle_edits.h"
#include "geodesy/entry/grid_edits.h"
#include "geodesy/entry/grid_pages.h"
#include "geodesy/entry/waypoint_drag.h"

namespace {

// These are tab indexes, so the constructor has to add the pages in this order.
enum Page { LatLongPage, GridPage };

constexpr int GridEntryHelp = 2720;
constexpr int PageMargin = 6;

QWidget* AddPage(QTabWidget& pages, const QString& name, const QString& caption) {
    auto* page = Make<QWidget>(&pages, name);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(PageMargin, PageMargin, PageMargin, PageMargin);
    pages.addTab(page, caption);
    return page;
}

/// Whether the user wants to mend the position rather than go on without it.
bool WantsRetry(const QString& problem, int helpContext = 0) {
    QApplication::beep();
    return ShowMessageBox(problem, MessageKind::Error, QMessageBox::Cancel | QMessageBox::Retry, helpContext) ==
           QMessageBox::Retry;
}

/// Puts the controls of `panel` right after `before` in the tab order, where new widgets would come last.
void InsertInTabOrder(QWidget* before, const QWidget& panel) {
    // Only direct children count, so the inner parts of a compound control are left out. Each
    // control becomes the `before` of the next: with A before and a panel of B and C, the calls
    // are A to B, then B to C.
    for (QWidget* control : panel.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->focusPolicy() & Qt::TabFocus) QWidget::setTabOrder(std::exchange(before, control), control);
    }
}

}  // namespace

TLocationEdit::TLocationEdit(QWidget* parent) : QWidget(parent), pages_(Make<QTabWidget>(this, "PageControl")) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(pages_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAcceptDrops(true);

    QWidget* latLongPage = AddPage(*pages_, "LLTabSheet", Translate("G03040", "Lat/Long"));
    latLongEdit_ = Make<TLatLongEdit>(latLongPage, "LatLongEdit");
    latLongPage->layout()->addWidget(latLongEdit_);
    latLongEdit_->setContextMenuPolicy(Qt::CustomContextMenu);
    AddPage(*pages_, "GridTabSheet", {});
    // Needs both pages and latLongEdit_, since it reads the position from one and puts the panel
    // on the other.
    SetGridKind(LocationGrid.Get());

    // Connected after the pages are added, because the first tab added becomes current and would
    // arrive here as a turn.
    connect(pages_, &QTabWidget::currentChanged, this, &TLocationEdit::PageChosen);
    connect(latLongEdit_, &TLatLongEdit::OnChange, this, [this] {
        if (!ShowsGridPage()) emit OnChange();
    });
    connect(latLongEdit_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& point) { ShowClipboardMenu(latLongEdit_->mapToGlobal(point)); });
    // Each notice rebuilds the panel, even for the same grid, as its title may have changed with
    // the settings.
    connect(&SettingsObservers(), &TCvnNotifyEventHandlerList::Notified, this,
            [this] { SetGridKind(LocationGrid.Get()); });
}

TLatLong TLocationEdit::GetPosition() const {
    return ShowsGridPage() ? gridEdit_->GetPosition() : latLongEdit_->GetPosition();
}

void TLocationEdit::SetPosition(const TLatLong& position) {
    // Only the page that is showing is filled; the other gets its position when the user turns to
    // it.
    held_ = position;
    if (ShowsGridPage()) {
        gridEdit_->SetPosition(position);
    } else {
        latLongEdit_->SetPosition(position);
    }
}

void TLocationEdit::SetGridKind(DisplayGrid grid) {
    // Has to come before the old panel is deleted, which may be the one that holds the position.
    const std::optional<TLatLong> carried = ReadPosition();
    const TGridPage& page = GridPageOf(grid);
    grid_ = page.Grid;

    // Deletion also takes the panel out of its sheet and layout. On the first call the pointer is
    // null and nothing happens.
    delete gridEdit_;
    QWidget* sheet = pages_->widget(GridPage);
    gridEdit_ = MakeGridEdit(grid_, sheet);
    gridEdit_->setObjectName("GridEdit");
    sheet->layout()->addWidget(gridEdit_);
    InsertInTabOrder(latLongEdit_->findChild<QWidget*>("EWCombo"), *gridEdit_);
    // A single ampersand in a tab's text would mark a shortcut key instead of being shown.
    pages_->setTabText(GridPage, page.Title().replace('&', "&&"));
    connect(gridEdit_, &TGridEdit::OnChange, this, [this] {
        if (ShowsGridPage()) emit OnChange();
    });

    // A new panel on the showing page starts empty and must be filled, if need be with the last
    // position set. On the other page, latitude and longitude that cannot be read are left as the
    // user typed them.
    if (ShowsGridPage()) {
        SetPosition(carried.value_or(held_));
    } else if (carried) {
        // Read through a display datum, fields that show 0°, 0° are a little way off it: the fields decide.
        SetPosition(latLongEdit_->ShowsNoPlace() ? page.DefaultPosition : *carried);
    }
}

void TLocationEdit::dragEnterEvent(QDragEnterEvent* event) {
    if (!DraggedWaypoint(*event->mimeData())) return;
    // Never a move, after which the list would remove its row.
    event->setDropAction(Qt::CopyAction);
    // Plain accept keeps the copy action set above, where acceptProposedAction would put the
    // proposed one back.
    event->accept();
}

void TLocationEdit::dropEvent(QDropEvent* event) {
    const TCvnBaseWaypoint* waypoint = DraggedWaypoint(*event->mimeData());
    if (!waypoint) return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Set before the signal, so that listeners already find the waypoint's position in
    // GetPosition.
    SetPosition(waypoint->Location());
    emit OnWPDrop(waypoint);
}

bool TLocationEdit::ShowsGridPage() const {
    return page_ == GridPage;
}

std::optional<TLatLong> TLocationEdit::ReadPosition() const {
    try {
        return GetPosition();
    } catch (const ECorvane&) {
        return std::nullopt;
    }
}

void TLocationEdit::PageChosen(int page) {
    // Both calls of setCurrentIndex below come back here at once through currentChanged, and this
    // test ends them. Turning from 0 to 1, the nested calls bring 0 while page_ is 0, then 1 while
    // page_ is 1; page_ must therefore change before the second call.
    if (page == page_) return;
    // Tabs cannot refuse a turn, so it is taken back until the position is known to be fit for the other page.
    pages_->setCurrentIndex(page_);
    const std::optional<TLatLong> position = PositionForNextPage();
    if (!position) return;
    page_ = page;
    pages_->setCurrentIndex(page);
    SetPosition(*position);
}

std::optional<TLatLong> TLocationEdit::PositionForNextPage() const {
    const std::optional<TLatLong> read = ReadPosition();
    if (!read && WantsRetry(Translate("G05800", "Invalid Grid Coordinates"), GridEntryHelp)) return std::nullopt;
    // After Cancel an unreadable position counts as 0°, 0°, which the grid may refuse in turn.
    // Towards the UK grid, whose area leaves out the equator, a second question follows, and
    // Cancel there gives the page's default position.
    const TLatLong position = read.value_or(TLatLong{});
    const TGridPage& page = GridPageOf(grid_);
    // Coming from the grid page, the next page is latitude and longitude, which has no area to
    // keep to.
    if (ShowsGridPage() || page.Covers(position)) return position;
    if (WantsRetry(Translate("G05810", "Invalid location for the current grid system!"))) return std::nullopt;
    return page.DefaultPosition;
}

void TLocationEdit::ShowClipboardMenu(const QPoint& screenPoint) {
    auto* menu = Make<QMenu>(this, "ClipboardMenu");
    // popup returns while the menu is still open, so the menu has to live on the heap and delete
    // itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QClipboard* clipboard = QApplication::clipboard();
    QAction* copy = MakeAction(menu, "CopyPosition", Translate("Location.Copy", "Copy"), {},
                               [this, clipboard] { clipboard->setText(latLongEdit_->GetPositionText()); });
    QAction* paste = MakeAction(menu, "PastePosition", Translate("Location.Paste", "Paste"), {},
                                [this, clipboard] { latLongEdit_->SetPositionText(clipboard->text()); });
    // Judged once, as the menu opens; the action reads the clipboard again when it is chosen.
    paste->setEnabled(LooksLikeDmsText(clipboard->text()));
    menu->addActions({copy, paste});
    menu->popup(screenPoint);
}
