/*
 * Lets the user pick one map of the older library from a list that can be searched and sorted.
 * Fill rebuilds shown_ from all_ and the tree from shown_ in the same order, so a row number is
 * also an index into shown_. Typing, header clicks and showing the dialog all lead to Fill. accept
 * settles the choice, if need be after asking for a moved image, and SelectMap returns it. The
 * maps stay owned by the library, which must outlive the dialog.
 */
#include "maplibrary/legacy/ui/select_legacy_map.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>

#include "core/translate.h"
#include "core/ui/file_dialogs.h"
#include "core/ui/message_box.h"
#include "platform/format.h"
#include "platform/paths.h"

namespace {

enum Column { NameColumn, ImageColumn, ScaleColumn };

constexpr double MetresPerInch = 0.0254;

// Looks the file up anew at each call, so a path that accept has changed counts from the next Fill
// on.
bool ImageExists(const TCvn2Map& map) {
    return FindPath(map.FileName).has_value();
}

}  // namespace

TSelectCvn2Dlg::TSelectCvn2Dlg(QWidget* parent)
    : TDialog(parent, "SelectCvn2Dlg", Translate("F0200000", "Select Map")) {
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(Translate("F0200040", "Find:")));
    findEdit_ = Make<QLineEdit>(this, "FindEdit");
    top->addWidget(findEdit_, 1);
    iconButton_ = Make<QToolButton>(this, "IconButton");
    iconButton_->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    iconButton_->setToolTip(Translate("F0200050", "List"));
    reportButton_ = Make<QToolButton>(this, "ReportButton");
    reportButton_->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    reportButton_->setToolTip(Translate("F0200060", "Details"));
    // A button group is exclusive by default, so one of the two buttons is always down. That is
    // why the toggled signal of iconButton_ alone is enough to switch both ways.
    auto* group = new QButtonGroup(this);
    for (QToolButton* button : {iconButton_, reportButton_}) {
        button->setCheckable(true);
        button->setAutoRaise(true);
        group->addButton(button);
        top->addWidget(button);
    }
    reportButton_->setChecked(true);
    Body()->addLayout(top);

    mapList_ = Make<QTreeWidget>(this, "MapListView");
    mapList_->setHeaderLabels(
        {Translate("F0200010", "Name"), Translate("F0200020", "Image File"), Translate("F0200030", "Scale")});
    mapList_->setRootIsDecorated(false);
    mapList_->setUniformRowHeights(true);
    mapList_->header()->setSectionsClickable(true);
    mapList_->header()->resizeSection(NameColumn, 220);
    mapList_->header()->resizeSection(ImageColumn, 180);
    Body()->addWidget(mapList_, 1);
    resize(620, 420);

    connect(findEdit_, &QLineEdit::textChanged, this, [this] { Fill(); });
    // Sorting goes through Fill and not through the tree's own sorting, which would put the rows
    // out of step with shown_ and compare scales as text.
    connect(mapList_->header(), &QHeaderView::sectionClicked, this, &TSelectCvn2Dlg::SortByColumn);
    connect(mapList_, &QTreeWidget::itemDoubleClicked, this, &TSelectCvn2Dlg::accept);
    connect(iconButton_, &QToolButton::toggled, this, &TSelectCvn2Dlg::ShowAsList);
}

void TSelectCvn2Dlg::SetMapList(const std::vector<TCvn2Map*>& maps) {
    all_ = maps;
    Fill();
}

void TSelectCvn2Dlg::showEvent(QShowEvent* event) {
    sortColumn_ = NameColumn;
    Fill();
    TDialog::showEvent(event);
}

// A second click on the same column turns the order round; another column keeps the present
// direction.
void TSelectCvn2Dlg::SortByColumn(int column) {
    if (column == sortColumn_) {
        descending_ = !descending_;
    } else {
        sortColumn_ = column;
    }
    Fill();
}

// A strict order, as std::stable_sort requires: equal maps give false both ways, in either
// direction.
bool TSelectCvn2Dlg::Precedes(const TCvn2Map* a, const TCvn2Map* b) const {
    // Maps whose image is there come first, whichever the order.
    const bool aExists = ImageExists(*a), bExists = ImageExists(*b);
    if (aExists != bExists) return aExists;
    int order = 0;
    switch (sortColumn_) {
        case ImageColumn: order = FileNameOf(a->FileName).compare(FileNameOf(b->FileName), Qt::CaseInsensitive); break;
        // Equal scales keep the library's order, either way round.
        case ScaleColumn:
            order = (a->MetresPerPixel > b->MetresPerPixel) - (a->MetresPerPixel < b->MetresPerPixel);
            break;
        default: order = a->Name.compare(b->Name, Qt::CaseInsensitive); break;
    }
    return descending_ ? order > 0 : order < 0;
}

void TSelectCvn2Dlg::Fill() {
    // Both sides are in upper case, so the search ignores case. An empty search shows all maps.
    const QString find = findEdit_->text().toUpper();
    shown_.clear();
    for (TCvn2Map* map : all_) {
        if (find.isEmpty() || map->UpperName.contains(find)) shown_.push_back(map);
    }
    std::stable_sort(shown_.begin(), shown_.end(), [this](auto* a, auto* b) { return Precedes(a, b); });
    const double dotsPerInch = screen() ? screen()->logicalDotsPerInch() : 96;
    // Painting is held back while the rows are rebuilt, so that the half-filled list does not
    // flicker.
    mapList_->setUpdatesEnabled(false);
    mapList_->clear();
    const QIcon present = style()->standardIcon(QStyle::SP_FileIcon);
    const QIcon missing = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    for (TCvn2Map* map : shown_) {
        // The scale column shows the denominator of the map scale at one image pixel per screen
        // dot: 96 dots per inch at 10 metres per pixel give 960 / 0.0254 = 37795.28.
        auto* item = new QTreeWidgetItem(mapList_, {map->Name, FileNameOf(map->FileName),
                                                    Format("%.2f", dotsPerInch * map->MetresPerPixel / MetresPerInch)});
        item->setIcon(NameColumn, ImageExists(*map) ? present : missing);
        item->setTextAlignment(ScaleColumn, Qt::AlignRight | Qt::AlignVCenter);
    }
    mapList_->setUpdatesEnabled(true);
}

// The list view leaves only the names. With the header hidden there is nothing to click for
// sorting, so the last order stays.
void TSelectCvn2Dlg::ShowAsList(bool list) {
    mapList_->setHeaderHidden(list);
    mapList_->setColumnHidden(ImageColumn, list);
    mapList_->setColumnHidden(ScaleColumn, list);
}

void TSelectCvn2Dlg::accept() {
    // The current item may be one that is not selected, so both are asked for; otherwise the row
    // is -1 and nothing counts as chosen.
    const int row = mapList_->currentItem() && mapList_->currentItem()->isSelected()
                        ? mapList_->indexOfTopLevelItem(mapList_->currentItem())
                        : -1;
    if (row < 0) {
        // Retry goes back to the open dialog, and any other answer closes it without a choice.
        if (ShowMessageBox(Translate("G01560", "No map selected"), MessageKind::Warning,
                           QMessageBox::Abort | QMessageBox::Retry) != QMessageBox::Retry) {
            reject();
        }
        return;
    }
    TCvn2Map* map = shown_[std::size_t(row)];
    if (!ImageExists(*map)) {
        if (ShowMessageBox(Translate("G01570", "The map image was not found. Do you want to search for the file?"),
                           MessageKind::Error, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok) {
            reject();
            return;
        }
        // In the old file's folder where it is still there, with the old name chosen.
        const QString oldPath = QString(map->FileName).replace('\\', '/');
        const QString oldName = FileNameOf(oldPath);
        const auto found =
            ChooseFileToOpen(this, {.Title = Translate("G01590", "Find Map Image"),
                                    .Filters = {Format("%s (*%s)", ExtensionOf(oldName), ExtensionOf(oldName))},
                                    .Start = oldPath});
        // Cancelling the file dialog only returns to the list, unlike refusing the search above,
        // which closes the dialog.
        if (!found) return;
        // Written into the library's own map, so the new path outlasts the dialog and
        // LegacyMapRecord picks it up.
        map->FileName = found->Path;
    }
    // Set before the dialog closes, because SelectMap reads it as soon as Execute returns.
    chosen_ = map;
    QDialog::accept();
}

// Null when the library is empty, in which case no dialog opens, or when the user cancels. The
// result points into the library and must not be deleted.
TCvn2Map* SelectMap(QWidget* parent, const TCvn2Lib& library) {
    if (library.GetCount() == 0) return nullptr;
    TSelectCvn2Dlg dialog(parent);
    std::vector<TCvn2Map*> maps;
    for (const auto& map : library.Maps) maps.push_back(map.get());
    dialog.SetMapList(maps);
    return dialog.Execute() ? dialog.ChosenMap() : nullptr;
}
