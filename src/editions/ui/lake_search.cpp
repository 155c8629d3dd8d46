/*
 * Builds a search field, a menu of search modes and a table, and passes what the user does in them
 * to the rows, which filter and sort themselves. After a reset of the rows the panel picks a lone
 * match and tells its owner through SelectionChanged; a double click is passed on as Chosen. The
 * owner calls PrepareToShow before the panel appears, since that applies the search text and picks
 * the first order.
 */
#include "editions/ui/lake_search.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QToolButton>

#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/dialog.h"
#include "core/ui/icons.h"

namespace {

struct TModeItem {
    const char* ObjectName;
    TText Caption;
    TLakeRows::Mode Mode;
};

// The menu's actions stand in this order and their marks are set by index, so nothing else may be
// put before or between them in that menu.
constexpr TModeItem ModeItems[] = {
    {"SearchAllItem", TText{"Brindmap01060", "All"}, TLakeRows::Mode::All},
    {"SearchNameItem", TText{"Brindmap01020", "Name"}, TLakeRows::Mode::Name},
    {"SearchStateItem", TText{"Brindmap01030", "State"}, TLakeRows::Mode::State},
    {"SearchCountyItem", TText{"Brindmap01040", "County"}, TLakeRows::Mode::County},
};

// Indexed by TLakeRows column, so a new column there needs a width here.
constexpr int ColumnWidths[] = {232, 120, 110, 80};

}  // namespace

TLakeSearchPanel::TLakeSearchPanel(QWidget* parent, TLakeRows& rows) : QWidget(parent), rows_(rows) {
    setObjectName("LakeSearchPanel");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    auto* searchRow = new QHBoxLayout;
    auto* label = Make<QLabel>(this, "SearchLabel", Translate("Brindmap01010", "Search:"));
    modes_ = Make<QToolButton>(this, "SearchModeButton");
    modes_->setIcon(ToolIcon("search"));
    modes_->setToolTip(Translate("Brindmap01070", "Where to search"));
    modes_->setPopupMode(QToolButton::InstantPopup);
    auto* menu = Make<QMenu>(modes_, "SearchModeMenu");
    for (const TModeItem& item : ModeItems) {
        QAction* action = menu->addAction(Translate(item.Caption), [this, mode = item.Mode] {
            const THourglass busy;
            rows_.ToggleSearchMode(mode);
        });
        action->setObjectName(item.ObjectName);
        action->setCheckable(true);
    }
    // The marks are read from the rows at each opening, because a click toggles the mode there and
    // the mark that Qt flips on the action need not agree with the outcome.
    connect(menu, &QMenu::aboutToShow, menu, [this, menu] {
        for (int index = 0; const TModeItem& item : ModeItems) {
            menu->actions().at(index++)->setChecked(rows_.SearchModes().testFlag(item.Mode));
        }
    });
    modes_->setMenu(menu);
    search_ = Make<QLineEdit>(this, "NameEdit");
    search_->setClearButtonEnabled(true);
    // The field offers where to search, as the button beside it does.
    search_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(search_, &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint& at) { menu->popup(search_->mapToGlobal(at)); });
    label->setBuddy(search_);
    searchRow->addWidget(label);
    searchRow->addWidget(modes_);
    searchRow->addWidget(search_, 1);
    layout->addLayout(searchRow);

    list_ = Make<QTableView>(this, "ResListView");
    // The model comes first: the column widths need its columns, and the selection model connected
    // below is the one this call creates.
    list_->setModel(&rows_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    list_->setShowGrid(false);
    list_->horizontalHeader()->setSectionsClickable(true);
    list_->horizontalHeader()->setStretchLastSection(false);
    for (int column = 0; column < TLakeRows::ColumnCount; ++column) list_->setColumnWidth(column, ColumnWidths[column]);
    list_->setMinimumSize(600, 300);
    layout->addWidget(list_, 1);

    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        const THourglass busy;
        rows_.Search(text);
    });
    connect(list_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        const THourglass busy;
        rows_.SortByColumn(column);
        ShowSortMark();
    });
    // A view drops its selection on a reset without sending selectionChanged, so the news is sent
    // from here. The view connected to the model earlier, in setModel, and has therefore already
    // cleared itself when the lone row is selected.
    connect(&rows_, &QAbstractItemModel::modelReset, this, [this] {
        if (rows_.ShownCount() == 1) SelectShownRow(0);
        emit SelectionChanged();
    });
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TLakeSearchPanel::SelectionChanged);
    connect(list_, &QAbstractItemView::doubleClicked, this, &TLakeSearchPanel::Chosen);
}

const TLakeRow* TLakeSearchPanel::SelectedLake() const {
    const QModelIndexList selected = list_->selectionModel()->selectedRows();
    // Several rows name no one lake.
    return selected.size() == 1 ? &rows_.Shown(selected.first().row()) : nullptr;
}

void TLakeSearchPanel::SelectShownRow(int row) {
    list_->selectRow(row);
}

void TLakeSearchPanel::PrepareToShow() {
    // The field may still hold text from an earlier opening. A reference position must be set
    // before this call for the distance order to be used.
    rows_.Search(search_->text());
    if (rows_.HasReferencePosition()) {
        list_->setColumnHidden(TLakeRows::DistanceColumn, false);
        rows_.SortBy(TLakeRows::DistanceColumn, true);
    } else {
        list_->setColumnHidden(TLakeRows::DistanceColumn, true);
        rows_.SortBy(TLakeRows::NameColumn, true);
    }
    ShowSortMark();
}

void TLakeSearchPanel::ShowSortMark() {
    // The table does not sort by itself here, so the arrow is set by hand from what the rows
    // report.
    list_->horizontalHeader()->setSortIndicatorShown(true);
    list_->horizontalHeader()->setSortIndicator(rows_.SortColumn(),
                                                rows_.SortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
}
