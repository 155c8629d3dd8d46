/*
 * Runs a five-page wizard that searches drives and folders for map files and installs the ones
 * left checked. The format choices and the volumes or folders picked on the first pages set up a
 * background search, whose hits are turned into found maps and shown with a check box. The last
 * page shows the same maps again with their library and copy destinations, and passes a copy of
 * them to an installer that is driven one step at a time from the event loop. List items hold an
 * index into the shared vectors, so the lists can be sorted freely, but those vectors must not be
 * reordered while items point into them. A running search or a live installer blocks navigation,
 * and closing the dialog has to wait for either to end.
 */
#include "maplibrary/install/ui/find_maps_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>

#include <map>

#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/dialog.h"
#include "core/ui/help_button.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"
#include "core/ui/prompts.h"
#include "maplibrary/install/file_search.h"
#include "maplibrary/map_library.h"
#include "maplibrary/ui/map_choice.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/user_folders.h"
#include "platform/volumes.h"
#include "raster/swedish/swede_map.h"

namespace {

// BrowseSearchFolder writes this after a folder is picked and reads it as the starting point of
// the next pick; if it no longer names a directory, the documents folder is used.
const TSetting<QString> LastSearchFolder{"Import", "Folder", {}};

// The first three values are also the positions of the buttons in groupButtons_ and of their
// titles and icons. PlacesAndHeights has no button: its two choices are switched on a page of
// their own.
enum Group { Nautical, Land, Street, PlacesAndHeights };
// The order must match the header labels of the install list and the texts given to TInstallItem,
// and also TFoundMapColumn, because the sort column is cast to it.
enum InstallColumn { NameColumn, FormatColumn, LibraryColumn, FolderColumn, CollectionColumn };

// Holds an index, not a visible position: into found_ for the results and install lists, into
// choices_ for the list of formats.
constexpr int RowRole = Qt::UserRole;

/// A row of the install list, which sorts by the found map it shows.
class TInstallItem : public QTreeWidgetItem {
public:
    // The base constructor puts the item into the list before its row is stored, so sorting has to
    // be off while items are made, as FillInstallList sees to.
    TInstallItem(QTreeWidget* list, const std::vector<TFoundMap>& maps, int row)
        : QTreeWidgetItem(list, {maps[row].FileName, maps[row].Format, maps[row].LibraryFolder,
                                 QDir::toNativeSeparators(maps[row].Folder), maps[row].EncCollection}),
          maps_(maps) {
        setData(0, RowRole, row);
    }

    bool operator<(const QTreeWidgetItem& other) const override {
        // Both indexes are read back from the items because the visible order says nothing about
        // the place in the vector.
        const auto row = data(0, RowRole).toUInt(), otherRow = other.data(0, RowRole).toUInt();
        // A new search empties the list of found maps before the rows go.
        if (row >= maps_.size() || otherRow >= maps_.size()) return QTreeWidgetItem::operator<(other);
        // An item outside a tree has no sort column, so the first column stands in.
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        return FoundMapBefore(maps_[row], maps_[otherRow], TFoundMapColumn(column));
    }

private:
    // A reference to the dialog's vector, not a copy: a changed library folder or copy choice
    // counts in the next sort without touching the item. The vector must outlive any comparison.
    const std::vector<TFoundMap>& maps_;
};

}  // namespace

// One line of the format choices, with all the file patterns that it adds to the search. Checked
// is the user's wish and Enabled tells whether the choice is offered; StartSearch requires both.
struct TFindMapsDlg::TChoice {
    QString Text;
    Group Kind;
    QStringList Extensions;
    // Whole file names, for sets that are recognised by a certain file rather than by an
    // extension.
    QStringList Names = {};
    // Endings made of more than one part, such as ".ZIP.S63", which go to the search through a
    // call of their own.
    QStringList Suffixes = {};
    bool Checked = true;
    // False keeps the choice out of the format list and out of the search, whatever Checked says.
    bool Enabled = true;
};

TFindMapsDlg::TFindMapsDlg(QWidget* parent, TMapLibrary& library, TInstallTargets targets)
    : QDialog(parent), library_(library), targets_(std::move(targets)) {
    setObjectName("FindMapsDlg");
    setWindowTitle(Translate("INS00000", "Install Maps and Data"));
    // Positions matter here: 2 is ENC, 7 is RIK, 12 is elevation and 13 is place names, and other
    // methods use these numbers directly. A line inserted before one of them means changing the
    // numbers in the constructor, Execute, BuildPlacesPage and ShowPage.
    choices_ = {
        {Translate("INS00170", "Maptech / NDI / NV / Other BSB"), Nautical, {".KAP", ".CAP"}},
        {Translate("INS00180", "Softchart (NOS/GEO)"), Nautical, {".GEO"}},
        {Translate("INS00191", "ENC (S-57 and S-63 Encrypted)"), Nautical, {".000"}, {}, {".ZIP.S63"}},
        {Translate("INS00192", "Selvarin Charts"), Nautical, {".SV2", ".SV3"}},
        {Translate("INS00210", "Corvane Format (CX4)"), Land, {".CX4", ".CX3", ".CXF"}},
        {Translate("INS00220", "DRG / GeoTiff / Charttiff / JPR / eTopo / Trak"),
         Land,
         {".TIFF", ".TIF", ".JPG", ".PNG", ".BMP", ".GIF"}},
        {Translate("INS00230", "Enhanced Compression Wavelet (ECW)"), Land, {".ECW"}},
        {Translate("INS00240", "Swedish Land Maps (RIK)"), Land, {".RIK"}},
        {Translate("INS00250", "Kompass Maps / MagicMaps"), Land, {".GVG"}, {"IK3D.INI", "NORM.INI"}},
        {Translate("INS00255", "Swiss Map 25, Swiss Map 50 v3"), Land, {".VDB"}},
        {"Garmin IMG", Land, {".IMG"}},
        {Translate("INS00270", "Corvane Street Overlay (GMF)"), Street, {".GMF"}},
        {Translate("INS00310", "Corvane Elevation Files (CEL)"), PlacesAndHeights, {".CEL"}},
        {Translate("INS00330", "Corvane Place Names Files (CPI)"), PlacesAndHeights, {".CPI"}},
    };
    // Without a target that can take elevation files, there is no use in finding them, so the
    // choice is switched off for the whole life of the dialog.
    if (!targets_.AddElevationFile) choices_[12].Checked = choices_[12].Enabled = false;
    if (!targets_.OpenPlacesFile) choices_[13].Checked = choices_[13].Enabled = false;

    auto* layout = new QVBoxLayout(this);
    pageTitle_ = Make<QLabel>(this, "PageTitle");
    QFont bold = pageTitle_->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    pageTitle_->setFont(bold);
    layout->addWidget(pageTitle_);
    pages_ = Make<QStackedWidget>(this, "Pages");
    layout->addWidget(pages_, 1);
    // The order of these calls gives the pages their indexes, and CurrentPage casts the index to
    // Page, so both orders must agree. The choices must be filled by now, since the places page
    // takes its tool tips from them.
    BuildKindsPage();
    BuildPlacesPage();
    BuildWherePage();
    BuildSearchPage();
    BuildInstallPage();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(MakeButton(this, "HelpButton", Translate("G00140", "&Help..."), [] { ShowHelp(1225); }));
    SetHelpContext(*this, 1225);
    buttons->addStretch();
    back_ = MakeButton(this, "BackButton", Translate("INS00010", "< &Back"), [this] { GoBack(); });
    next_ = MakeButton(this, "NextButton", Translate("INS00020", "&Next >"), [this] { GoNext(); });
    // Finish only starts the installation; the dialog is closed later, by InstallEnded.
    finish_ = MakeButton(this, "FinishButton", Translate("INS00030", "&Finish"), [this] { Install(); });
    cancel_ = MakeButton(this, "CancelButton", Translate("G00130", "&Cancel"), [this] { reject(); });
    for (QPushButton* button : {back_, next_, finish_, cancel_}) buttons->addWidget(button);
    next_->setDefault(true);
    layout->addLayout(buttons);
    resize(760, 520);
    // Comes last because showing a page also updates the four navigation buttons, which must exist
    // by then.
    ShowPage(0);
}

// Defined here, where TChoice is a complete type, because destroying the choices needs its
// definition.
TFindMapsDlg::~TFindMapsDlg() = default;

/// Escape and the close box too.
void TFindMapsDlg::reject() {
    // A running search cannot be abandoned by closing the dialog; the Stop button has to end it
    // first.
    if (search_ && search_->IsRunning()) return;
    // During an installation this merely leaves a request. InstallStep passes it to the installer
    // on its next turn, and InstallEnded calls reject() again once installer_ is gone, which then
    // closes the dialog.
    if (installer_) {
        installCancelled_ = true;
        return;
    }
    QDialog::reject();
}

// Availability of the ENC and Swedish formats is read at each opening, and the format list is then
// rebuilt to match. The result is true when an installation ran to its end; a cancelled one gives
// false even if some of its steps were already carried out.
bool TFindMapsDlg::Execute() {
    choices_[2].Enabled = EncEnabled;
    if (!EncEnabled) choices_[2].Checked = false;
    // Offered only where the plug-in that reads the Swedish sets is there and loads.
    choices_[7].Enabled = IsLmvViewerInstalled();
    ShowKindGroup(Nautical);
    return exec() == Accepted;
}

// Adds an empty page at the next index. The title travels as a dynamic property that ShowPage
// reads, and the layout is a QVBoxLayout, which the Build methods rely on when they cast
// page->layout().
QWidget* TFindMapsDlg::AddPage(const QString& title, const QString& hint) {
    auto* page = new QWidget(pages_);
    page->setProperty("title", title);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    pages_->addWidget(page);
    if (!hint.isEmpty()) page->setProperty("hint", hint);
    return page;
}

// Builds the group buttons on the left and one shared list on the right. The list shows a single
// group at a time and is refilled by ShowKindGroup.
void TFindMapsDlg::BuildKindsPage() {
    QWidget* page = AddPage(Translate("INS00110", "Select Map Formats"), {});
    page->setObjectName("KindsPage");
    auto* row = new QHBoxLayout;
    auto* groups = new QVBoxLayout;
    // Keeps one group button down at a time, so the pressed button tells which group the list
    // shows.
    auto* exclusive = new QButtonGroup(page);
    const QStringList titles{Translate("INS00160", "Nautical Charts"), Translate("INS00200", "Land Maps"),
                             Translate("INS00260", "Street Maps")};
    // The loop counter doubles as the Group value that is passed to ShowKindGroup.
    for (int group = 0; group < titles.size(); ++group) {
        auto* button = Make<QPushButton>(page, QString("KindGroup%1").arg(group), titles[group]);
        button->setIcon(ToolIcon(QStringList{"ship", "mountain", "route"}[group]));
        button->setIconSize({28, 28});
        button->setCheckable(true);
        button->setMinimumSize(160, 64);
        exclusive->addButton(button);
        connect(button, &QPushButton::clicked, this, [this, group] { ShowKindGroup(group); });
        // Lets eventFilter see double clicks on the button, which switch the whole group on or
        // off.
        button->installEventFilter(this);
        groups->addWidget(button);
        groupButtons_.push_back(button);
    }
    groups->addStretch();
    row->addLayout(groups);
    kindList_ = Make<QListWidget>(page, "KindList");
    kindList_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Touches the shown group only, and only the list items. The choices themselves follow when
    // KeepKindChecks next runs.
    const auto checkAll = [this](bool checked) {
        for (int i = 0; i < kindList_->count(); ++i)
            kindList_->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    };
    // The helper is captured by value because it is a local variable, while the slot lives on
    // after this method returns.
    connect(kindList_, &QListWidget::customContextMenuRequested, this, [this, checkAll](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(Translate("Install.SelectAll", "Select &All"), [checkAll] { checkAll(true); });
        menu.addAction(Translate("Install.ClearAll", "&Clear All"), [checkAll] { checkAll(false); });
        // The position comes in viewport coordinates, as Qt defines it for scroll areas, so the
        // viewport does the mapping.
        menu.exec(kindList_->viewport()->mapToGlobal(at));
    });
    auto* right = new QVBoxLayout;
    right->addWidget(kindList_, 1);
    right->addWidget(MakeButton(page, "SelectAllKinds", Translate("Install.SelectAllLink", "Select All"),
                                [checkAll] { checkAll(true); }),
                     0, Qt::AlignLeft);
    row->addLayout(right, 1);
    page->layout()->addItem(row);
    static_cast<QVBoxLayout*>(page->layout())
        ->addWidget(new QLabel(Translate("INS00290", "Click \"Next\" after selecting the files to find."), page));
}

// Unlike the format list, these two buttons write to their choices at once, so nothing has to be
// collected when the page is left.
void TFindMapsDlg::BuildPlacesPage() {
    QWidget* page = AddPage(Translate("INS00120", "Places / Elevation"), {});
    page->setObjectName("PlacesPage");
    auto* row = new QHBoxLayout;
    elevation_ = Make<QPushButton>(page, "ElevationChoice", Translate("INS00300", "Elevation Data"));
    places_ = Make<QPushButton>(page, "PlacesChoice", Translate("INS00320", "Place Names"));
    // Pairs each button with its fixed position in choices_.
    for (auto [button, index] : {std::pair{elevation_, 12}, std::pair{places_, 13}}) {
        button->setIcon(ToolIcon(index == 12 ? "mountain" : "map-pin"));
        button->setIconSize({28, 28});
        button->setCheckable(true);
        button->setMinimumSize(160, 80);
        button->setToolTip(choices_[index].Text);
        // The index is copied into the lambda, since the loop variable is gone when the button is
        // pressed. ShowPage's setChecked comes through here too and writes back the value it has
        // just read.
        connect(button, &QPushButton::toggled, this, [this, index = index](bool on) { choices_[index].Checked = on; });
        row->addWidget(button);
    }
    row->addStretch();
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    layout->addLayout(row);
    layout->addStretch();
    layout->addWidget(new QLabel(Translate("INS00290", "Click \"Next\" after selecting the files to find."), page));
}

// Collects where to search and, separately, whether and where maps are copied. Nothing is read
// from the controls until the search starts or the install list is filled.
void TFindMapsDlg::BuildWherePage() {
    QWidget* page = AddPage(Translate("INS00130", "Select Drives / Folder"), {});
    page->setObjectName("WherePage");
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    auto* where = Make<QGroupBox>(page, "WhereGroup", Translate("INS00350", "Drives / Folder"));
    auto* whereLayout = new QVBoxLayout(where);
    fixedVolumes_ = Make<QCheckBox>(where, "FixedVolumes", Translate("INS00360", "All Fixed Disk Drives"));
    discVolumes_ = Make<QCheckBox>(where, "DiscVolumes", Translate("INS00370", "All CD/DVD Disk Drives"));
    removableVolumes_ =
        Make<QCheckBox>(where, "RemovableVolumes", Translate("INS00380", "All Removable/Floppy Drives"));
    networkVolumes_ = Make<QCheckBox>(where, "NetworkVolumes", Translate("INS00390", "All Network Drives"));
    // Discs are the only place searched unless the user asks for more.
    discVolumes_->setChecked(true);
    for (QCheckBox* box : {fixedVolumes_, discVolumes_, removableVolumes_, networkVolumes_})
        whereLayout->addWidget(box);
    auto* folderRow = new QHBoxLayout;
    useFolders_ = Make<QCheckBox>(where, "UseFolders", Translate("INS00400", "Folder:"));
    browseFolder_ = MakeButton(where, "BrowseSearchFolder", Translate("Install.Browse", "Browse..."),
                               [this] { BrowseSearchFolder(); });
    folderRow->addWidget(useFolders_);
    folderRow->addStretch();
    folderRow->addWidget(browseFolder_);
    whereLayout->addLayout(folderRow);
    folderList_ = Make<QListWidget>(where, "SearchFolders");
    whereLayout->addWidget(folderList_, 1);
    folderList_->setEnabled(false);
    browseFolder_->setEnabled(false);
    // Uses clicked, not toggled: AddSearchFolder checks this box from code, and toggled would then
    // open the folder picker a second time.
    connect(useFolders_, &QCheckBox::clicked, this, [this](bool on) {
        folderList_->setEnabled(on);
        browseFolder_->setEnabled(on);
        if (on) BrowseSearchFolder();
    });
    layout->addWidget(where, 1);

    auto* options = Make<QGroupBox>(page, "OptionsGroup", Translate("INS00410", "Options"));
    auto* optionsRow = new QHBoxLayout(options);
    copyMaps_ = Make<QCheckBox>(options, "CopyMaps", Translate("INS00420", "Copy maps to:"));
    copyFolder_ = Make<QLineEdit>(options, "CopyFolder");
    // The path can't be typed, so a folder chosen by the user has to come through
    // ChooseCopyFolder, which offers fixed drives only.
    copyFolder_->setReadOnly(true);
    browseCopy_ = MakeButton(options, "BrowseCopyFolder", Translate("Install.Browse", "Browse..."),
                             [this] { BrowseCopyFolder(); });
    optionsRow->addWidget(copyMaps_);
    optionsRow->addWidget(copyFolder_, 1);
    optionsRow->addWidget(browseCopy_);
    const auto follow = [this] {
        copyFolder_->setEnabled(copyMaps_->isChecked());
        browseCopy_->setEnabled(copyMaps_->isChecked());
    };
    connect(copyMaps_, &QCheckBox::toggled, this, follow);
    // The signal fires on changes only, so the initial enabled state is set by a direct call.
    follow();
    layout->addWidget(options);
    layout->addWidget(
        new QLabel(Translate("INS00430", "Click \"Next\" after selecting the Folder/Drives to search."), page));
}

// The results list stays in view while the area below it switches between three panels, addressed
// by number: 0 to start, 1 while searching, 2 when done. The order of the addWidget calls fixes
// these numbers.
void TFindMapsDlg::BuildSearchPage() {
    QWidget* page = AddPage(Translate("INS00140", "Search Progress"), {});
    page->setObjectName("SearchPage");
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    results_ = Make<QTreeWidget>(page, "SearchResults");
    results_->setHeaderLabels(
        {Translate("INS00500", "File Name"), Translate("INS00510", "Map Format"), Translate("INS00520", "Folder")});
    results_->setRootIsDecorated(false);
    results_->setUniformRowHeights(true);
    // Carries a click on a check box over to the found map. The check box is in column 0, and the
    // range test covers items whose index no longer fits found_.
    connect(results_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (column != 0) return;
        const int row = item->data(0, RowRole).toInt();
        if (row >= 0 && row < int(found_.size())) found_[row].Checked = item->checkState(0) == Qt::Checked;
    });
    layout->addWidget(results_, 1);

    searchPanels_ = Make<QStackedWidget>(page, "SearchPanels");
    auto* start = new QWidget(searchPanels_);
    auto* startRow = new QHBoxLayout(start);
    startRow->addWidget(new QLabel(Translate("INS00530", "Click"), start));
    startRow->addWidget(
        MakeButton(start, "StartSearch", Translate("INS00540", "Start Search"), [this] { StartSearch(); }));
    startRow->addWidget(new QLabel(Translate("INS00532", "to begin scanning disk drive(s) for maps."), start), 1);
    searchPanels_->addWidget(start);

    auto* status = new QWidget(searchPanels_);
    auto* statusLayout = new QVBoxLayout(status);
    currentFolder_ = Make<QLabel>(status, "CurrentFolder");
    // Folder names may contain characters that look like markup; plain text shows them as they
    // are.
    currentFolder_->setTextFormat(Qt::PlainText);
    currentFolder_->setMinimumWidth(100);
    // With an ignored width, a long path is cut off instead of widening the dialog.
    currentFolder_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    searchBar_ = Make<QProgressBar>(status, "SearchProgress");
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(searchBar_, 1);
    statusRow->addWidget(MakeButton(status, "StopSearch", Translate("INS00550", "Stop"), [this] { StopSearch(); }));
    statusLayout->addWidget(currentFolder_);
    statusLayout->addLayout(statusRow);
    searchPanels_->addWidget(status);

    auto* finished = new QWidget(searchPanels_);
    auto* finishedLayout = new QHBoxLayout(finished);
    auto* texts = new QVBoxLayout;
    searchHeadline_ = Make<QLabel>(finished, "SearchHeadline");
    QFont bold = searchHeadline_->font();
    bold.setBold(true);
    searchHeadline_->setFont(bold);
    searchStatus_ = Make<QLabel>(finished, "SearchStatus");
    texts->addWidget(searchHeadline_);
    texts->addWidget(searchStatus_);
    finishedLayout->addLayout(texts, 1);
    finishedLayout->addWidget(
        MakeButton(finished, "SearchAgain", Translate("INS00570", "Search Again"), [this] { StartSearch(); }));
    searchPanels_->addWidget(finished);
    layout->addWidget(searchPanels_);
}

// Builds the sortable list of found maps, the copy controls for the selected rows, and the
// progress area that stays hidden until Install runs.
void TFindMapsDlg::BuildInstallPage() {
    QWidget* page = AddPage(Translate("INS00150", "Install Maps"), {});
    page->setObjectName("InstallPage");
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    installList_ = Make<QTreeWidget>(page, "InstallList");
    installList_->setHeaderLabels({Translate("INS00500", "File Name"), Translate("INS00510", "Map Format"),
                                   Translate("INS00580", "Map Library Folder"), Translate("INS00590", "Disk Folder"),
                                   Translate("INS00600", "ENC Collection Name")});
    installList_->setRootIsDecorated(false);
    installList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    installList_->setSortingEnabled(true);
    installList_->sortByColumn(NameColumn, Qt::AscendingOrder);
    installList_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The same transfer as on the search page: found_ holds the truth, and both lists write to it.
    connect(installList_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (column != 0) return;
        const int row = item->data(0, RowRole).toInt();
        if (row >= 0 && row < int(found_.size())) found_[row].Checked = item->checkState(0) == Qt::Checked;
    });
    connect(installList_, &QTreeWidget::itemSelectionChanged, this, [this] { ShowSelectedCopy(); });
    // Without a selection the menu offers Select All alone. The other entries act on the selected
    // rows, which each handler looks up again when it is chosen.
    connect(installList_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(Translate("Install.SelectAllRows", "&Select All"), [this] { installList_->selectAll(); });
        const std::vector<int> rows = SelectedRows();
        if (!rows.empty()) {
            menu.addSeparator();
            menu.addAction(Translate("Install.Destination", "Select Destination Folder..."),
                           [this] { AskLibraryFolderOfSelected(); });
            // A check entry is enabled only if it would change something: with two checked rows
            // and one unchecked row selected both are available, with three checked rows only the
            // unchecking one.
            const bool anyChecked = std::ranges::any_of(rows, [&](int r) { return found_[r].Checked; });
            const bool anyUnchecked = std::ranges::any_of(rows, [&](int r) { return !found_[r].Checked; });
            menu.addAction(Translate("Install.CheckSelected", "Check Selected Items for Import."),
                           [this] { SetCheckOfSelected(true); })
                ->setEnabled(anyUnchecked);
            menu.addAction(Translate("Install.UncheckSelected", "Uncheck Selected Items."),
                           [this] { SetCheckOfSelected(false); })
                ->setEnabled(anyChecked);
        }
        menu.exec(installList_->viewport()->mapToGlobal(at));
    });
    layout->addWidget(installList_, 1);

    auto* copyRow = new QHBoxLayout;
    copyTo_ = Make<QCheckBox>(page, "CopyTo", Translate("INS00610", "Copy To:"));
    copyToFolder_ = Make<QLineEdit>(page, "CopyToFolder");
    copyToFolder_->setReadOnly(true);
    copyToBrowse_ =
        MakeButton(page, "CopyToBrowse", Translate("Install.Browse", "Browse..."), [this] { BrowseCopyOfSelected(); });
    // Uses clicked so that only the user's action changes the maps. ShowSelectedCopy sets this box
    // from code whenever the selection changes, and that must not write anything back.
    connect(copyTo_, &QCheckBox::clicked, this, [this](bool on) { SetCopyOfSelected(on); });
    copyRow->addWidget(copyTo_);
    copyRow->addWidget(copyToFolder_, 1);
    copyRow->addWidget(copyToBrowse_);
    layout->addLayout(copyRow);

    installHint_ =
        Make<QLabel>(page, "InstallHint",
                     Translate("INS00620", "Click \"Finish\" to import the checked maps into the map library."));
    layout->addWidget(installHint_);
    installProgress_ = Make<QWidget>(page, "InstallProgress");
    auto* progress = new QVBoxLayout(installProgress_);
    progress->setContentsMargins(0, 0, 0, 0);
    installHeading_ = Make<QLabel>(installProgress_, "InstallHeading");
    installHeading_->setTextFormat(Qt::PlainText);
    installHeading_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    installText_ = Make<QLabel>(installProgress_, "InstallText");
    installBar_ = Make<QProgressBar>(installProgress_, "InstallBar");
    progress->addWidget(installHeading_);
    progress->addWidget(installText_);
    progress->addWidget(installBar_);
    installProgress_->hide();
    layout->addWidget(installProgress_);
}

// A double click on a group button switches the whole group. If every format is checked, all are
// cleared; otherwise all are checked. With three of four formats on, the first double click gives
// four and the next one none.
bool TFindMapsDlg::eventFilter(QObject* watched, QEvent* event) {
    const auto button = std::ranges::find(groupButtons_, watched);
    if (event->type() != QEvent::MouseButtonDblClick || button == groupButtons_.end()) {
        return QDialog::eventFilter(watched, event);
    }
    // Makes sure the list holds the group of the clicked button before its items are examined.
    ShowKindGroup(int(button - groupButtons_.begin()));
    bool all = true;
    for (int i = 0; i < kindList_->count(); ++i) all = all && kindList_->item(i)->checkState() == Qt::Checked;
    for (int i = 0; i < kindList_->count(); ++i) kindList_->item(i)->setCheckState(all ? Qt::Unchecked : Qt::Checked);
    // The event is consumed here, so the button does not handle the double click as a press of its
    // own.
    return true;
}

TFindMapsDlg::Page TFindMapsDlg::CurrentPage() const {
    return Page(pages_->currentIndex());
}

// The single way to change pages: it saves what the old page holds, prepares the new one and
// updates the buttons.
void TFindMapsDlg::ShowPage(int index) {
    // Must happen while the old index is still current, because the test asks which page is being
    // left.
    if (CurrentPage() == Page::Kinds) KeepKindChecks();
    pages_->setCurrentIndex(index);
    pageTitle_->setText(pages_->currentWidget()->property("title").toString());
    switch (CurrentPage()) {
        // Coming back to this page starts at the nautical group again; checks in the other groups
        // are kept in choices_.
        case Page::Kinds: ShowKindGroup(Nautical); break;
        case Page::PlacesAndHeights:
            elevation_->setChecked(choices_[12].Checked);
            places_->setChecked(choices_[13].Checked);
            elevation_->setEnabled(choices_[12].Enabled);
            places_->setEnabled(choices_[13].Enabled);
            break;
        case Page::Where:
            // The default folder is created and filled in on the first visit only, so a folder
            // chosen by the user survives going back and forth.
            if (copyFolder_->text().isEmpty()) {
                const QString folder = GetMyDocumentsFolder() + "Corvane/Imported Data";
                QDir().mkpath(folder);
                copyFolder_->setText(folder);
            }
            break;
        // Returns to the start panel but leaves the earlier results in place, so Next remains
        // available if there are any.
        case Page::Search: searchPanels_->setCurrentIndex(0); break;
        // The list is rebuilt on every visit, so changed copy options take effect. Copy choices
        // made for single maps on this page are lost when the user goes back and returns.
        case Page::Install: FillInstallList(); break;
    }
    UpdateButtons();
}

void TFindMapsDlg::UpdateButtons() {
    // installer_ exists from Install until InstallEnded, so its mere presence means that an
    // installation is under way.
    const bool busy = (search_ && search_->IsRunning()) || installer_;
    back_->setEnabled(!busy && pages_->currentIndex() > 0);
    const bool last = CurrentPage() == Page::Install;
    // The search page lets the user go on only with at least one map found.
    next_->setEnabled(!busy && !last && (CurrentPage() != Page::Search || !found_.empty()));
    finish_->setEnabled(!busy && last);
    // Cancel stays usable during an installation, where reject() turns it into a request, but not
    // during a search, which has its own Stop button.
    cancel_->setEnabled(!(search_ && search_->IsRunning()));
    next_->setDefault(!last);
    finish_->setDefault(last);
}

// Copies the visible check marks into choices_. Only the shown group is in the list; the others
// were saved when their items were replaced.
void TFindMapsDlg::KeepKindChecks() {
    for (int i = 0; i < kindList_->count(); ++i) {
        const QListWidgetItem* item = kindList_->item(i);
        choices_[item->data(RowRole).toInt()].Checked = item->checkState() == Qt::Checked;
    }
}

void TFindMapsDlg::ShowKindGroup(int group) {
    // The list is about to be cleared and is the only holder of the latest check marks, so they
    // are saved first.
    KeepKindChecks();
    kindGroup_ = group;
    groupButtons_[group]->setChecked(true);
    kindList_->clear();
    for (int i = 0; i < int(choices_.size()); ++i) {
        const TChoice& choice = choices_[i];
        if (choice.Kind != group || !choice.Enabled) continue;
        auto* item = new QListWidgetItem(choice.Text);
        // The list is sorted by text afterwards, so each item has to remember which choice it
        // stands for.
        item->setData(RowRole, i);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(choice.Checked ? Qt::Checked : Qt::Unchecked);
        kindList_->addItem(item);
    }
    kindList_->sortItems();
}

// Moves one page on, but leaves the page with the drives and folders only if there is something to
// search.
void TFindMapsDlg::GoNext() {
    if (search_ && search_->IsRunning()) return;
    if (CurrentPage() == Page::Where && !CanLeaveWherePage()) {
        ShowErrorBox(Translate("INS00900", "You must select map formats to import before proceeding."));
        return;
    }
    if (pages_->currentIndex() + 1 < pages_->count()) ShowPage(pages_->currentIndex() + 1);
}

void TFindMapsDlg::GoBack() {
    if (search_ && search_->IsRunning()) return;
    if (pages_->currentIndex() > 0) ShowPage(pages_->currentIndex() - 1);
}

// One ticked kind of drive is enough. Otherwise the folder option must be on and at least one
// ticked folder must still exist, so a list with only a removed folder is refused.
bool TFindMapsDlg::CanLeaveWherePage() {
    if (fixedVolumes_->isChecked() || discVolumes_->isChecked() || removableVolumes_->isChecked() ||
        networkVolumes_->isChecked()) {
        return true;
    }
    if (!useFolders_->isChecked()) return false;
    // Folders can disappear after they were added, for instance with an unplugged drive, so each
    // is looked up on disk again.
    for (int i = 0; i < folderList_->count(); ++i) {
        const QListWidgetItem* item = folderList_->item(i);
        if (item->checkState() == Qt::Checked && QFileInfo(item->text()).isDir()) return true;
    }
    return false;
}

// Adds a folder, ticked, and turns the folder option on. A folder already in the list leaves
// everything as it is, including a cleared tick.
void TFindMapsDlg::AddSearchFolder(const QString& folder) {
    for (int i = 0; i < folderList_->count(); ++i) {
        // Cleaning both paths makes "D:/Charts/" and "D:/Charts" count as the same folder.
        if (QDir::cleanPath(folderList_->item(i)->text()) == QDir::cleanPath(folder)) return;
    }
    auto* item = new QListWidgetItem(QDir::cleanPath(folder), folderList_);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(Qt::Checked);
    useFolders_->setChecked(true);
    folderList_->setEnabled(true);
    browseFolder_->setEnabled(true);
}

void TFindMapsDlg::BrowseSearchFolder() {
    const QString last = LastSearchFolder.Get();
    const auto folder = ChooseFolder(this, Translate("INS00700", "Select a Folder"),
                                     QFileInfo(last).isDir() ? last : GetMyDocumentsFolder());
    // A cancelled pick changes neither the remembered folder nor the list.
    if (!folder) return;
    LastSearchFolder.Set(*folder);
    AddSearchFolder(*folder);
}

void TFindMapsDlg::BrowseCopyFolder() {
    if (const auto folder = ChooseCopyFolder(Translate("INS00700", "Select a Folder"), copyFolder_->text())) {
        copyFolder_->setText(*folder);
    }
}

// Shared by the general copy folder and the one for selected maps, so both follow the same rule on
// drives. Empty when no folder was chosen.
std::optional<QString> TFindMapsDlg::ChooseCopyFolder(const QString& title, const QString& start) {
    TVolumeChoice fixed{
        .Volumes = ListVolumes(),
        .Offered = [](const TVolume& volume) { return volume.Kind == TVolumeKind::Fixed && !volume.Removable; },
        .Refusal = Translate("Install.CopyToFixed",
                             "%s lies on a removable, CD/DVD or network drive. Maps are copied to a fixed disk "
                             "drive only: please choose a folder there."),
    };
    return ChooseFolder(this, title, start, {}, std::move(fixed));
}

// Works on volumes_, which StartSearch fills, so before the first search the result is empty, as
// it is for a path on no known volume.
QString TFindMapsDlg::VolumeRootOf(const QString& path) const {
    QString best;
    for (const TVolume& volume : volumes_) {
        // The longest fitting root wins. With the roots "/" and "/media/disc/", the path
        // "/media/disc/charts/" fits both and belongs to the second.
        if (path.startsWith(volume.Root) && volume.Root.size() > best.size()) best = volume.Root;
    }
    return best;
}

TVolume TFindMapsDlg::VolumeOf(const QString& path) const {
    const QString root = VolumeRootOf(path);
    const auto found = std::ranges::find(volumes_, root, &TVolume::Root);
    // A path on no known volume gives a volume with an empty root and default values, so callers
    // need no test of their own.
    return found != volumes_.end() ? *found : TVolume{.Root = root};
}

// Throws away the previous results, gathers folders and file patterns from the earlier pages, and
// starts a new worker. A second call during a search does nothing, which also keeps the running
// worker from being destroyed.
void TFindMapsDlg::StartSearch() {
    if (search_ && search_->IsRunning()) return;
    searchPanels_->setCurrentIndex(1);
    found_.clear();
    results_->clear();
    search_ = std::make_unique<TFindFilesThread>();
    QStringList roots;
    // Listed afresh for each search, so a disc inserted since the last one is seen. The list is
    // kept because the later steps derive library folders and copy rules from it.
    volumes_ = ListVolumes();
    for (const TVolume& volume : volumes_) {
        // Every volume kind needs an entry in this table, as at() throws for one that is missing.
        const bool wanted = std::map<TVolumeKind, QCheckBox*>{{TVolumeKind::Fixed, fixedVolumes_},
                                                              {TVolumeKind::Disc, discVolumes_},
                                                              {TVolumeKind::Removable, removableVolumes_},
                                                              {TVolumeKind::Network, networkVolumes_}}
                                .at(volume.Kind)
                                ->isChecked();
        if (wanted) {
            roots << volume.Root;
            search_->AddFolder(volume.Root, true);
        }
    }
    // Marks where the volumes end and the single folders begin in roots; the volumes have been
    // passed to the search already.
    const qsizetype volumeCount = roots.size();
    if (useFolders_->isChecked()) {
        for (int i = 0; i < folderList_->count(); ++i) {
            const QListWidgetItem* item = folderList_->item(i);
            if (item->checkState() != Qt::Checked || !QFileInfo(item->text()).isDir()) continue;
            const QString folder = WithTrailingSlash(item->text());
            // A folder inside a volume that is searched whole is not searched twice.
            if (!roots.contains(VolumeRootOf(folder))) {
                roots << folder;
            }
        }
    }
    // Skips the volumes at the front, which would otherwise be added twice.
    for (const QString& root : roots.sliced(volumeCount)) search_->AddFolder(root);
    for (const TChoice& choice : choices_) {
        if (!choice.Checked || !choice.Enabled) continue;
        for (const QString& extension : choice.Extensions) search_->AddExtension(extension);
        for (const QString& name : choice.Names) search_->AddFileName(name);
        for (const QString& suffix : choice.Suffixes) search_->AddFileSuffix(suffix);
    }
    connect(search_.get(), &TFindFilesThread::FolderChanged, currentFolder_, &QLabel::setText);
    connect(search_.get(), &TFindFilesThread::Progress, this, [this](int position, int maximum) {
        // A range from 0 to 0 would turn the bar into a busy indicator, so the maximum is at least
        // 1.
        searchBar_->setRange(0, std::max(maximum, 1));
        searchBar_->setValue(position);
    });
    connect(search_.get(), &TFindFilesThread::FilesFound, this, [this](const QStringList& paths) {
        // Files arrive in batches. An exception from one of them leaves the loop, so the rest of
        // that batch is not added.
        ReportErrors([&] {
            for (const QString& path : paths) AddFoundFile(path);
        });
    });
    connect(search_.get(), &TFindFilesThread::Finished, this, [this](bool completed) { SearchEnded(completed); });
    searchBar_->setRange(0, 100);
    searchBar_->setValue(0);
    // The search runs in its worker: the wizard shows that it is busy, and Stop still answers.
    setCursor(Qt::BusyCursor);
    // Started only after the folders, the patterns and all connections are in place, so that no
    // signal is missed. The buttons follow afterwards, because they depend on IsRunning().
    search_->Start();
    UpdateButtons();
}

// Only asks the worker to stop and shows the final panel at once. The worker stays in search_
// until its Finished signal reaches SearchEnded; while it still runs, Search Again has no effect.
void TFindMapsDlg::StopSearch() {
    if (!search_) return;
    search_->Stop();
    searchHeadline_->setText(Translate("INS00920", "Search Terminated"));
    searchPanels_->setCurrentIndex(2);
}

// Runs for a completed and for a stopped search alike. Maps found before a stop are kept and can
// be installed.
void TFindMapsDlg::SearchEnded(bool completed) {
    searchHeadline_->setText(completed ? Translate("INS00910", "Search Completed")
                                       : Translate("INS00920", "Search Terminated"));
    searchStatus_->setText(found_.empty()
                               ? Translate("INS00930", "No valid maps were found.")
                               : Translate("INS00940", "Click \"Next\" to install maps into the Corvane Map Library."));
    unsetCursor();
    searchPanels_->setCurrentIndex(2);
    currentFolder_->clear();
    searchBar_->setValue(0);
    for (int column = 0; column < results_->columnCount(); ++column) results_->resizeColumnToContents(column);
    // Deleted later: this runs inside its signal.
    search_.release()->deleteLater();
    UpdateButtons();
}

// Turns one path into a found map, with its place in the library worked out from the format and
// the folders above it, and adds it to both found_ and the results list.
void TFindMapsDlg::AddFoundFile(const QString& path) {
    // The check is optional; without one, the default values of TCheck decide.
    const TCheck check = OnCheckFile ? OnCheckFile(path) : TCheck{};
    if (!check.Accept) return;
    TFoundMap map;
    map.FileName = FileNameOf(path);
    map.Format = FoundMapFormat(map.FileName);
    map.Folder = FolderOf(path);
    // Maps that are in the library already are listed but left unchecked, so they are not
    // installed again unless the user wants it.
    map.Checked = !check.InLibrary;
    const QStringList roots = [this] {
        QStringList list;
        for (const TVolume& volume : volumes_) list << volume.Root;
        return list;
    }();
    if (map.Format == ".000") {
        // Cells of this format are checked even if the library has them, since they go into a
        // collection with a name of its own.
        map.Checked = true;
        map.LibraryFolder = TMapLibrary::EncFolder;
        const QString name = EncCollectionNameOfPath(path, roots);
        // Named apart from a collection of the library.
        QString unique = name;
        // With "Harbours" and "Harbours (001)" in the library, the result is "Harbours (002)".
        // Only the library is asked, not the maps found so far, so cells of one collection from
        // the same search keep sharing a name.
        for (int counter = 1; library_.FindMapByPath(QString("\\ENC\\") + unique); ++counter) {
            unique = QString("%1 (%2)").arg(name).arg(counter, 3, 10, QChar('0'));
        }
        map.EncCollection = unique;
    } else if (map.Format == ".S63") {
        map.LibraryFolder = TMapLibrary::EncFolder;
        map.EncCollection = EncArchiveTitle(path);
    } else if (map.Format == ".VDB") {
        map.LibraryFolder = "Swiss Map V3";
    } else if (map.Format == ".IMG") {
        map.LibraryFolder = QString(TMapLibrary::GarminFolder) + '\\' + LibraryFolderOfPath(path, roots);
        // Without a grandparent folder the group stays empty, rather than becoming the bare Garmin
        // folder with a trailing backslash.
        const QString group = GrandparentName(path, roots);
        if (!group.isEmpty()) map.GroupName = QString(TMapLibrary::GarminFolder) + '\\' + group;
    } else {
        map.LibraryFolder = LibraryFolderOfPath(path, roots);
        map.GroupName = GrandparentName(path, roots);
    }
    // Taken before the map is added, so it is the index the map is about to get.
    const int row = int(found_.size());
    found_.push_back(map);
    // Setting up the item would fire itemChanged and run the handler on a half-finished row.
    const QSignalBlocker quiet(results_);
    auto* item = new QTreeWidgetItem(results_, {map.FileName, map.Format, QDir::toNativeSeparators(map.Folder)});
    item->setData(0, RowRole, row);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, map.Checked ? Qt::Checked : Qt::Unchecked);
}

// Refreshes the drive and copy details of all found maps from the current options, then rebuilds
// the list from them.
void TFindMapsDlg::FillInstallList() {
    const THourglass wait;
    GroupFoundMaps(found_);
    for (TFoundMap& map : found_) {
        const TVolume volume = VolumeOf(map.Folder);
        map.Removable = volume.Removable;
        map.DriveType = volume.Kind;
        // Copying is proposed for maps on removable volumes only; others get no destination and
        // keep the copy controls disabled.
        map.CopyFlag = map.Removable && copyMaps_->isChecked();
        map.CopyDestination =
            map.Removable ? CopyDestinationOf(copyFolder_->text(), map.Folder, VolumeRootOf(map.Folder)) : QString();
    }
    // Needed for correct check marks: storing the row in a new item would fire itemChanged while
    // the item has no check state yet, and the handler would clear Checked in found_ before it is
    // read below.
    const QSignalBlocker quiet(installList_);
    installList_->clear();
    // Sorting is off while rows are added, as an item is inserted before it knows its row.
    // Switching it on again sorts the finished list once.
    installList_->setSortingEnabled(false);
    for (int row = 0; row < int(found_.size()); ++row) {
        const TFoundMap& map = found_[row];
        auto* item = new TInstallItem(installList_, found_, row);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, map.Checked ? Qt::Checked : Qt::Unchecked);
    }
    installList_->setSortingEnabled(true);
    for (int column = 0; column < installList_->columnCount(); ++column) installList_->resizeColumnToContents(column);
    // The selection was cleared with signals blocked, so the copy controls have to be refreshed by
    // hand.
    ShowSelectedCopy();
}

// Gives indexes into found_, not positions on the screen; their order is that of the selection and
// means nothing.
std::vector<int> TFindMapsDlg::SelectedRows() const {
    std::vector<int> rows;
    for (const QTreeWidgetItem* item : installList_->selectedItems()) rows.push_back(item->data(0, RowRole).toInt());
    return rows;
}

// The copy controls show one state for the whole selection, so they are enabled only if all
// selected maps share the same copy choice and lie on a removable volume.
void TFindMapsDlg::ShowSelectedCopy() {
    const std::vector<int> rows = SelectedRows();
    // The test for an empty selection comes first because the comparison takes the first row as
    // its measure.
    const bool alike = !rows.empty() && std::ranges::all_of(rows, [&](int r) {
        return ShareCopyChoice(found_[r], found_[rows.front()]);
    });
    const bool enabled = alike && found_[rows.front()].Removable;
    copyTo_->setEnabled(enabled);
    copyTo_->setChecked(enabled && found_[rows.front()].CopyFlag);
    copyToFolder_->setText(enabled ? QDir::toNativeSeparators(found_[rows.front()].CopyDestination) : QString());
    copyToFolder_->setEnabled(copyTo_->isChecked());
    copyToBrowse_->setEnabled(copyTo_->isChecked());
}

// The check box can be clicked only for a selection that ShowSelectedCopy has found to be alike,
// so one value fits all rows.
void TFindMapsDlg::SetCopyOfSelected(bool copy) {
    for (int row : SelectedRows()) found_[row].CopyFlag = copy;
    ShowSelectedCopy();
}

void TFindMapsDlg::BrowseCopyOfSelected() {
    const auto folder = ChooseCopyFolder(Translate("INS00740", "Destination Folder:"),
                                         QDir::fromNativeSeparators(copyToFolder_->text()));
    if (!folder) return;
    for (int row : SelectedRows()) found_[row].CopyDestination = WithTrailingSlash(*folder);
    ShowSelectedCopy();
}

// Changes only the items; the itemChanged handler then updates found_ for each.
void TFindMapsDlg::SetCheckOfSelected(bool checked) {
    for (QTreeWidgetItem* item : installList_->selectedItems())
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

// Offers the folder of the first selected map and gives the answer to all of them. Cancelling or
// entering only blanks leaves every folder as it was.
void TFindMapsDlg::AskLibraryFolderOfSelected() {
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) return;
    const auto text = AskForText(this, Translate("INS00950", "Enter Destination"),
                                 Translate("INS00960", "Destination Folder"), found_[rows.front()].LibraryFolder);
    if (!text || text->trimmed().isEmpty()) return;
    for (QTreeWidgetItem* item : installList_->selectedItems()) {
        // Stored before the item's text changes, because sorting compares the found maps and not
        // the texts, and the new text may trigger a sort.
        found_[item->data(0, RowRole).toInt()].LibraryFolder = text->trimmed();
        item->setText(LibraryColumn, text->trimmed());
    }
}

namespace {

/// Asks once what becomes of the maps whose copies would write over `targets`.
TCopyClash AskCopyClash(const QStringList& targets) {
    QStringList files;
    for (const QString& target : targets) files << QDir::toNativeSeparators(target);
    const QString text = Translate("Install.CopyClash",
                                   "These files are in the copy folder already, or two maps would be copied to one "
                                   "of them:") +
                         "\n\n" + files.join('\n') + "\n\n" +
                         Translate("Install.CopyClashQuestion",
                                   "Replace them, copy these maps under new names, or leave these maps out?");
    // The standard buttons serve only as three distinct answers with texts of their own. Closing
    // the box counts as leaving the maps out, so no file is replaced without an explicit choice.
    switch (ShowMessageBox(text, MessageKind::Confirmation, QMessageBox::Yes | QMessageBox::Save | QMessageBox::Cancel,
                           {{QMessageBox::Yes, Translate("Install.Replace", "&Replace")},
                            {QMessageBox::Save, Translate("Install.NewNames", "Copy under &New Names")},
                            {QMessageBox::Cancel, Translate("Install.LeaveOut", "&Leave Out")}})) {
        case QMessageBox::Yes: return TCopyClash::Replace;
        case QMessageBox::Save: return TCopyClash::NewName;
        default: return TCopyClash::LeaveOut;
    }
}

}  // namespace

// Prepares the installer and takes the first step; the rest follows through the event loop. A
// second call while an installer exists is ignored.
void TFindMapsDlg::Install() {
    if (installer_) return;
    std::vector<TFoundMap> rows;
    // In the order shown.
    for (int i = 0; i < installList_->topLevelItemCount(); ++i) {
        // The rows are copies, so changes made for the installer don't reach found_. Unchecked
        // maps are passed along too, with their flag.
        rows.push_back(found_[installList_->topLevelItem(i)->data(0, RowRole).toInt()]);
    }
    // Looks for the first checked ENC map: ".S63", or a dot and three digits such as ".000" or
    // ".001". A format like ".SV2" does not match because of its letters.
    const auto enc = std::ranges::find_if(rows, [](const TFoundMap& row) {
        return row.Checked && (row.Format == ".S63" || (row.Format.size() == 4 && row.Format[1].isDigit() &&
                                                        row.Format[2].isDigit() && row.Format[3].isDigit()));
    });
    if (enc != rows.end() && targets_.AskCollectionName) {
        // Asked once, with the name of the first such map as the proposal. The answer replaces the
        // name in every row that has a collection, so several collections end up under one name; a
        // blank answer keeps them apart.
        const QString name = targets_.AskCollectionName(enc->EncCollection).trimmed();
        if (!name.isEmpty()) {
            for (TFoundMap& row : rows) {
                if (!row.EncCollection.isEmpty()) row.EncCollection = name;
            }
        }
    }
    // A copy takes the clash question, so targets_ stays as the caller gave it.
    TInstallTargets targets = targets_;
    targets.AskCopyClash = AskCopyClash;
    installer_ = std::make_unique<TMapInstaller>(library_, std::move(targets), std::move(rows));
    installStarted_ = true;
    // Archives go to the copy folder if copying is on and the folder exists, otherwise to a fixed
    // place under the documents folder.
    installer_->ArchiveFolder = copyMaps_->isChecked() && QFileInfo(copyFolder_->text()).isDir()
                                    ? WithTrailingSlash(copyFolder_->text())
                                    : GetMyDocumentsFolder() + "Corvane/Maps/S63/";
    installer_->AcceptNotice = [](const QString& notice) {
        return ShowMessageBox(notice, MessageKind::Information, QMessageBox::Ok | QMessageBox::Cancel) ==
               QMessageBox::Ok;
    };
    // Cleared before the first step, so that an old request can't end the new installation.
    installCancelled_ = false;
    installHint_->hide();
    installProgress_->show();
    installBar_->setRange(0, std::max(installer_->StepCount(), 1));
    UpdateButtons();
    InstallStep();
}

// Does one piece of the work and schedules itself again until the installer reports that it has
// finished.
void TFindMapsDlg::InstallStep() {
    // Passed on before Finished() is asked, so that its answer can already take the request into
    // account.
    if (installCancelled_) installer_->Cancel();
    if (installer_->Finished()) {
        InstallEnded();
        return;
    }
    installHeading_->setText(QDir::toNativeSeparators(installer_->StepHeading()));
    installText_->setText(installer_->StepText());
    installBar_->setValue(installer_->StepsDone());
    ReportErrors([&] { installer_->Step(); });
    // One step a turn of the event loop, so that Cancel is heard.
    QTimer::singleShot(0, this, [this] { InstallStep(); });
}

// Collects the results, closes the installer and then the dialog, with accept() or reject()
// depending on whether the work was cancelled.
void TFindMapsDlg::InstallEnded() {
    // The lists must be copied out here, as the installer that holds them is destroyed a few lines
    // further down.
    failures_ = installer_->Failures();
    const QStringList needCalibration = installer_->NeedCalibration();
    // The request may come from this dialog or the installer may have been cancelled on its own
    // account; both end the same way.
    const bool cancelled = installCancelled_ || installer_->Cancelled();
    if (!cancelled) installBar_->setValue(installBar_->maximum());
    // Must come before reject(): with installer_ still set, that method would only note another
    // request and the dialog would stay open.
    installer_.reset();
    if (!failures_.isEmpty()) {
        ShowErrorBox(Translate("Install.Failures", "These files could not be installed:") + "\n\n" +
                     failures_.join('\n'));
    }
    // Failures are reported even after a cancel, but the offer to calibrate maps by hand is made
    // only after a full run.
    if (cancelled) {
        reject();
        return;
    }
    ReportErrors([&] { OfferManualCalibration(needCalibration); });
    accept();
}
