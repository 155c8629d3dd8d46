/*
 * Lists the links of one waypoint and lets the user add, display and delete them. The edits go to
 * the waypoint, while the list and `shown_` change only in `Show`, always together, so a row
 * number in one is an index in the other. The waypoint is held weakly, so each action locks it
 * first and does nothing when it is gone.
 */
#include "libraries/waypoints/ui/links_page.h"

#include <QAction>
#include <QPushButton>
#include <QTreeWidget>

#include "core/translate.h"
#include "core/ui/dialog.h"
#include "core/ui/file_dialogs.h"
#include "core/ui/icons.h"
#include "libraries/waypoints/photos/photo_import.h"
#include "libraries/waypoints/ui/open_links.h"
#include "platform/paths.h"

namespace {

// The values are positions in `LinkFilters()`, so the two must keep the same order.
enum Filter { PhotoFilter, SoundFilter, AnyFilter };

// Addresses are sorted out before the disk is searched, and a missing file shows as missing
// whatever its kind.
QIcon IconOf(const QString& link) {
    if (IsWebAddress(link)) return ToolIcon("globe");
    if (!FindPath(link)) return ToolIcon("file-x");
    if (IsPhoto(link)) return ToolIcon("image");
    return IsSound(link) ? ToolIcon("volume-2") : ToolIcon("file");
}

/// The file and its directory, or the rest of an address and its scheme.
QStringList CellsOf(const QString& link) {
    // The colon stays with the scheme: in "http:" it is at 4, so the split is at 5.
    const qsizetype split = IsWebAddress(link) ? link.indexOf(':') + 1 : FolderOf(link).size();
    return {link.mid(split), link.left(split)};
}

}  // namespace

QStringList LinkFilters() {
    return {Translate("Links.Photos", "JPEG Images") + " (*.jpg *.jpeg)",
            Translate("Links.Sounds", "Sound Files") + " (*.wav)", Translate("Links.AllFiles", "All Files") + " (*)"};
}

TLinksPage::TLinksPage(QWidget* parent)
    : QWidget(parent),
      list_(Make<QTreeWidget>(this, "LinksList")),
      linkButton_(MakeButton(this, "LinkButton", Translate("Links.Link", "Link ..."), [this] { AddLinks(); })) {
    list_->setHeaderLabels({Translate("Links.File", "File"), Translate("Links.Directory", "Directory")});
    list_->setRootIsDecorated(false);
    list_->setColumnWidth(0, fontMetrics().averageCharWidth() * 32);
    QPushButton* display =
        MakeButton(this, "DisplayButton", Translate("Links.Display", "Display"), [this] { DisplayLink(); });
    QAction* remove = MakeAction(this, "DeleteLinkAction", Translate("Waypoints.Delete", "&Delete"),
                                 ToolIcon("trash-2"), [this] { DeleteLink(); });
    list_->addAction(remove);
    list_->setContextMenuPolicy(Qt::ActionsContextMenu);
    const auto enable = [this, display, remove] {
        display->setEnabled(!list_->selectedItems().isEmpty());
        remove->setEnabled(display->isEnabled());
    };
    // No selection signal has come yet, so the first state is set by hand.
    enable();
    connect(list_, &QTreeWidget::itemSelectionChanged, display, enable);
    // Going through the button means that activation does nothing while the button is disabled.
    connect(list_, &QTreeWidget::itemActivated, display, &QPushButton::click);

    auto* side = new QVBoxLayout;
    side->addWidget(linkButton_);
    side->addWidget(display);
    side->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(side);
}

void TLinksPage::Show(const std::shared_ptr<TCvnWP>& waypoint) {
    waypoint_ = waypoint;
    linkButton_->setEnabled(waypoint != nullptr);
    const QStringList links = waypoint ? waypoint->Links() : QStringList();
    // Equal links leave the list alone, and with it the user's selection. The waypoint and the
    // button are set before this, since two waypoints may have the same links.
    if (std::exchange(shown_, links) == links) return;
    list_->clear();
    for (const QString& link : links) (new QTreeWidgetItem(list_, CellsOf(link)))->setIcon(0, IconOf(link));
}

QString TLinksPage::SelectedLink() const {
    // With nothing selected `value(0)` is null, its index is -1, and the result is an empty
    // string.
    return shown_.value(list_->indexOfTopLevelItem(list_->selectedItems().value(0)));
}

void TLinksPage::AddLinks() {
    // Locked before the dialog, so the files go to the waypoint shown when it was opened, even if
    // `Show` is called meanwhile.
    const auto waypoint = waypoint_.lock();
    const QStringList paths = ChooseFilesToOpen(
        this, {Translate("Links.SelectFile", "Select File to Link"), LinkFilters(), LinkFolder, AnyFilter});
    if (!waypoint || paths.isEmpty()) return;
    LinkFolder = FolderOf(paths.first());
    waypoint->AddLinks(paths);
}

// A file that is not found is asked for, with the filter of its kind, and the link is replaced
// before it is opened. Cancelling leaves the link as it was.
void TLinksPage::DisplayLink() {
    const auto waypoint = waypoint_.lock();
    QString link = SelectedLink();
    if (!waypoint || link.isEmpty()) return;
    if (!IsWebAddress(link) && !FindPath(link)) {
        const Filter filter = IsPhoto(link) ? PhotoFilter : IsSound(link) ? SoundFilter : AnyFilter;
        const auto found =
            ChooseFileToOpen(this, {Translate("Links.FindFile", "Find Linked File"), LinkFilters(), link, filter});
        if (!found) return;
        // The old text is needed to find the link, so `link` takes the new path only afterwards.
        waypoint->ReplaceLink(link, found->Path);
        link = found->Path;
    }
    OpenLink(link, window());
}

void TLinksPage::DeleteLink() {
    // The action is enabled only with a selection, so the link is not empty here.
    if (const auto waypoint = waypoint_.lock()) waypoint->RemoveLink(SelectedLink());
}
