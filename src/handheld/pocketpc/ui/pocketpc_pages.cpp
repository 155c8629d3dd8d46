// The pages of the Pocket PC exchange window: waypoints, routes, tracks, maps and exported maps.
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QThread>
#include <QTreeWidget>

#include <exception>
#include <functional>

#include "core/geo/great_circle.h"
#include "core/profile/app_profile.h"
#include "core/tools/file_tools.h"
#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/exchange_page.h"
#include "core/ui/help_button.h"
#include "core/ui/icons.h"
#include "core/ui/library_browser.h"
#include "core/ui/message_box.h"
#include "core/units/measurement_text.h"
#include "handheld/link/handheld_text.h"
#include "handheld/pocketpc/map_names.h"
#include "handheld/pocketpc/ui/pocketpc_dialogs.h"
#include "handheld/pocketpc/ui/pocketpc_progress.h"
#include "handheld/pocketpc/ui/pocketpc_window.h"
#include "handheld/pocketpc/ui/pocketpc_window_lists.h"
#include "libraries/routes/route.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint.h"
#include "libraries/waypoints/waypoint_library.h"
#include "mapview/export/area_export.h"
#include "mapview/map_view.h"
#include "mapview/raster/map_scroll_box.h"
#include "platform/paths.h"
#include "platform/user_folders.h"

using namespace PocketPcLists;

namespace {

// Makes a flat list in which several rows can be chosen at once, as uploads and deletions on the
// map pages work on the whole selection.
QTreeWidget* MakeList(QWidget* parent, const QString& name, const QStringList& columns) {
    auto* list = Make<QTreeWidget>(parent, name);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setHeaderLabels(columns);
    return list;
}

}  // namespace

// Builds the page that pairs a library browser with the handheld's list of the same kind. The page
// comes back without its upload, download and delete actions, which the caller must set, as the
// constructor does.
TExchangePage& TPocketPCExchangeForm::BuildDataPage(DataKind kind, TLibraryBrowser* browser, const QString& title,
                                                    QStringList deviceColumns) {
    TExchangePage& built = libraryPages_.Add(kind);
    // Goes into the object names: for routes it gives RoutesTabSheet, UploadRouteButton and
    // PPCRouteListView. ShowPage finds a page by the first of these, so the two must agree.
    const QString singular = kind == DataKind::Waypoints ? "Waypoint" : kind == DataKind::Routes ? "Route" : "Track";
    built.SelectionChanged = [this] { RefreshButtons(); };
    QWidget* sheet = built.Build(browser, {.SheetName = singular + "sTabSheet",
                                           .LibraryTitle = GetAppProfile().GetProductName(),
                                           .OtherTitle = "PDA",
                                           .OtherName = "PdaGroupBox",
                                           .UploadName = "Upload" + singular + "Button",
                                           .DownloadName = "Download" + singular + "Button",
                                           .DeleteName = "Delete" + singular + "Button",
                                           .ListName = "PPC" + singular + "ListView",
                                           .Columns = std::move(deviceColumns),
                                           .UploadTip = Translate("PocketPc.Upload", "Copy to the PDA"),
                                           .DownloadTip = Translate("PocketPc.Download", "Copy to Corvane"),
                                           .DeleteTip = Translate("PocketPc.Delete", "Delete from the PDA"),
                                           .CopyCaption = Translate("PocketPc.CopyTo", "&Copy to Corvane")});
    pages_->addTab(sheet, title);
    return built;
}

// Builds the handheld's half of a map page and records its widgets in lists. RefreshButtons and
// RefreshDeviceMaps use those pointers without checks, so both TMapLists must have been through
// here first. The card group always gets a selector, which Connect hides unless there are several
// cards.
QWidget* TPocketPCExchangeForm::BuildMapLists(TMapLists& lists, bool exportedPage) {
    // Both pages carry the same widgets, so the second page's names end in 2, as in
    // UploadPpcRamMapButton2.
    const QString suffix = exportedPage ? "2" : "";
    auto* side = new QWidget;
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    const QStringList columns{Translate("F0307112", "Map"), Translate("F0307115", "Size")};
    // Runs once for main memory and once for the card; only the card's turn sets lists.Cards.
    const auto group = [&](bool card) {
        auto* box = Make<QGroupBox>(
            side, exportedPage ? (card ? "GroupBox11" : "GroupBox10") : (card ? "GroupBox9" : "GroupBox8"));
        auto* row = new QHBoxLayout(box);
        auto* buttons = new QVBoxLayout;
        buttons->addStretch();
        const QString place = card ? "Card" : "Ram";
        // exportedPage and card are captured by value because the button is pressed long after
        // this lambda and the method have returned.
        QPushButton* upload =
            MakeButton(box, "UploadPpc" + place + "MapButton" + suffix, {}, [this, exportedPage, card] {
                if (exportedPage) {
                    UploadExportedMaps(card);
                } else {
                    UploadLibraryMaps(card);
                }
            });
        upload->setIcon(ToolIcon("arrow-right"));
        upload->setToolTip(Translate("PocketPc.UploadMap", "Copy the map to the PDA"));
        QPushButton* remove = MakeButton(box, "DeletePpc" + place + "MapButton" + suffix, {},
                                         [this, exportedPage, card] { DeleteDeviceMaps(card, exportedPage); });
        remove->setIcon(ToolIcon("circle-x"));
        remove->setToolTip(Translate("PocketPc.DeleteMap", "Delete the map from the PDA"));
        buttons->addWidget(upload);
        buttons->addSpacing(8);
        buttons->addWidget(remove);
        buttons->addStretch();
        row->addLayout(buttons);
        auto* listColumn = new QVBoxLayout;
        if (card) {
            lists.Cards = Make<QComboBox>(box, "PpcCardMapComboBox" + suffix);
            // Another card means other rows and another free space. Before a device is connected
            // the call returns at once.
            connect(lists.Cards, &QComboBox::currentIndexChanged, this, [this] { RefreshDeviceMaps(); });
            listColumn->addWidget(lists.Cards);
        }
        QTreeWidget* list = MakeList(box, "Ppc" + place + "MapListView" + suffix, columns);
        connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { RefreshButtons(); });
        // A handheld's maps are only deleted here, so the menu of its lists has nothing to copy back.
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        // The menu is made anew for each request, so its Delete entry follows the selection of
        // that moment; being a local, it goes once exec has returned.
        connect(list, &QTreeWidget::customContextMenuRequested, this, [this, list, card, exportedPage](QPoint at) {
            QMenu menu(this);
            menu.setObjectName("PopupMenu1");
            QAction* remove = MakeAction(&menu, "Delete1", Translate("F0010100", "&Delete"), {},
                                         [this, card, exportedPage] { DeleteDeviceMaps(card, exportedPage); });
            remove->setEnabled(!list->selectedItems().isEmpty());
            menu.addAction(remove);
            menu.exec(list->viewport()->mapToGlobal(at));
        });
        // WidgetShortcut limits the key to the list that has the focus. Four such lists and the
        // exported files all use Delete, and a wider context could make the key ambiguous.
        auto* deleteKey = new QShortcut(QKeySequence::Delete, list, nullptr, nullptr, Qt::WidgetShortcut);
        connect(deleteKey, &QShortcut::activated, this, [this, remove, card, exportedPage] {
            // The key does not pass through the button, so the button's state is asked for:
            // RefreshButtons turns it off without a device or a selection, and DeleteDeviceMaps
            // itself would still put its question for an empty choice.
            if (remove->isEnabled()) ReportErrors([&] { DeleteDeviceMaps(card, exportedPage); });
        });
        listColumn->addWidget(list, 1);
        row->addLayout(listColumn, 1);
        column->addWidget(box, 1);
        (card ? lists.CardGroup : lists.MainGroup) = box;
        (card ? lists.Card : lists.Main) = list;
        (card ? lists.UploadCard : lists.UploadMain) = upload;
        (card ? lists.DeleteCard : lists.DeleteMain) = remove;
    };
    // The order of these two calls is the order on screen: main memory above the card.
    group(false);
    group(true);
    return side;
}

// Library maps stand on one side, the handheld's on the other. Without a map library no browser is
// made, which UploadLibraryMaps and RefreshButtons allow for by testing mapBrowser_.
void TPocketPCExchangeForm::BuildMapsPage() {
    auto* sheet = new QWidget;
    sheet->setObjectName("MapsTabSheet");
    auto* row = new QHBoxLayout(sheet);
    if (maps_.Library) {
        // Captures nothing, so the column callbacks can each keep a copy for as long as the
        // browser lives.
        const auto of = [](TItemId id) -> const TCvnMapInfo& { return TItemTree<TCvnMapInfo>::ItemOf(id); };
        mapBrowser_ = new TLibraryBrowser(
            *maps_.Library,
            {{.Title = Translate("F0307112", "Map"),
              .Text = [=](TItemId id) { return of(id).Name; },
              .Icon = maps_.Icon ? std::function<QIcon(TItemId)>([=, this](TItemId id) { return maps_.Icon(of(id)); })
                                 : nullptr},
             {.Title = Translate("F0307113", "Scale"), .Text = [=](TItemId id) { return FormatScale(of(id).Scale); }},
             {.Title = Translate("F0307114", "Rev. Date"),
              .Text =
                  [=](TItemId id) {
                      // A map without an edition date shows an empty cell instead of a meaningless
                      // date.
                      return of(id).EditionDate
                                 ? QLocale().toString(ToQDateTime(of(id).EditionDate).date(), QLocale::ShortFormat)
                                 : QString();
                  }}},
            sheet);
        mapBrowser_->setObjectName("MapListView");
        // With these four callbacks emptied, the page supplies no way to rename or move a map or
        // folder; the library is a source to copy from here.
        mapBrowser_->RenameItem = {};
        mapBrowser_->RenameFolder = {};
        mapBrowser_->MoveItems = {};
        mapBrowser_->MoveFolder = {};
        connect(mapBrowser_, &TLibraryBrowser::SelectionChanged, this, [this] { RefreshButtons(); });
        row->addWidget(mapBrowser_, 3);
    }
    row->addWidget(BuildMapLists(*mapLists_, false), 2);
    pages_->addTab(sheet, Translate("F0307110", "Maps"));
}

// exportedSheet_ is kept because FillExportedMaps looks its tab up to show or hide it. The files
// listed here lie on the PC, so deleting them goes through DeleteExportedMaps, while the lists
// beside them delete from the handheld.
void TPocketPCExchangeForm::BuildExportedMapsPage() {
    exportedSheet_ = new QWidget;
    exportedSheet_->setObjectName("MapsTabSheet2");
    auto* row = new QHBoxLayout(exportedSheet_);
    exportedFiles_ =
        MakeList(exportedSheet_, "ListView3", {Translate("F0307112", "Map"), Translate("F0307115", "Size")});
    connect(exportedFiles_, &QTreeWidget::itemSelectionChanged, this, [this] { RefreshButtons(); });
    exportedFiles_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(exportedFiles_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.setObjectName("PopupMenu2");
        QAction* remove =
            MakeAction(&menu, "Delete2", Translate("F0010100", "&Delete"), {}, [this] { DeleteExportedMaps(); });
        remove->setEnabled(!exportedFiles_->selectedItems().isEmpty());
        menu.addAction(remove);
        menu.exec(exportedFiles_->viewport()->mapToGlobal(at));
    });
    auto* deleteKey = new QShortcut(QKeySequence::Delete, exportedFiles_, nullptr, nullptr, Qt::WidgetShortcut);
    // No check of the selection is needed here, as DeleteExportedMaps returns before its question
    // when nothing is selected.
    connect(deleteKey, &QShortcut::activated, this, [this] { ReportErrors([this] { DeleteExportedMaps(); }); });
    row->addWidget(exportedFiles_, 3);
    row->addWidget(BuildMapLists(*exportedLists_, true), 2);
    pages_->addTab(exportedSheet_, Translate("F0307111", "Exported Maps"));
}

void TPocketPCExchangeForm::ShowPage(Page page) {
    // Indexed by Page, so this order must follow the enum's.
    const QString names[] = {"MapsTabSheet", "MapsTabSheet2", "WaypointsTabSheet", "RoutesTabSheet", "TracksTabSheet"};
    for (int index = 0; index < pages_->count(); ++index) {
        // Tabs are found by object name, so the result does not depend on their order; a name
        // without a tab leaves the current page as it is.
        if (pages_->widget(index)->objectName() == names[page]) pages_->setCurrentIndex(index);
    }
}
