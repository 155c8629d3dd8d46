/*
 * Shows and edits two kinds of elevation data in a window with two tabs: CEL files held in a
 * TCelLibrary, and imported sources held in a shared TElevHeadersList. The table models keep no
 * copy of these lists but answer from them, so a change to a list has to be followed by a model
 * reset. The CEL model resets itself on the library's Changed signal, while the window resets the
 * source model through Reload. Import progress arrives as signals from the source list, which turn
 * pending rows into sources or into failed rows. Removing sources ends in SaveChangedSources,
 * which writes the list file and emits OnLibraryChanged; the height query form listens to that
 * signal and to Changed.
 */
#include "elevation/ui/elevation_library_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/profile/program_folders.h"
#include "core/translate.h"
#include "core/ui/dialog.h"
#include "core/ui/file_dialogs.h"
#include "core/ui/help_button.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"
#include "core/ui/prompts.h"
#include "core/ui/splash_screen.h"
#include "core/units/measurement_text.h"
#include "elevation/data/height_query.h"
#include "elevation/ui/import_dialogs.h"
#include "elevation/ui/import_kinds.h"
#include "geodesy/entry/location_edit.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/user_folders.h"

namespace {

constexpr int HelpTopic = 2750;
/// A web page that tells where elevation data is to be had. No address is known to hold for every user.
const TSetting<QString> ElevationResourcesAddress{"Elevation", "Resources", {}};

// Adds one action to the bar and hands back the button that the bar made for it, or null if the
// bar made none. The action is what later code enables and disables, so that the button follows
// it.
QToolButton* AddTool(QToolBar* bar, const QString& objectName, const QString& hint, const QString& icon,
                     std::function<void()> run) {
    QAction* action = MakeAction(bar, objectName, hint, ToolIcon(icon), std::move(run));
    action->setToolTip(hint);
    bar->addAction(action);
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
    // The action already bears the plain name, by which findChild looks it up, so the button gets
    // a name of its own: "DeleteCelButton" for the action, "DeleteCelButtonTool" for the button.
    if (button) button->setObjectName(objectName + "Tool");
    return button;
}

}  // namespace

// The CEL list.

TCelListModel::TCelListModel(TCelLibrary& library) : library_(library) {
    // A change in the library resets the whole model instead of naming single rows. A reset also
    // drops the view's selection, which is why the window listens to modelReset as well as to
    // selectionChanged.
    connect(&library, &TCelLibrary::Changed, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

// The list is flat: a valid parent is a row of the list, and rows have no children.
int TCelListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(library_.Rows().size());
}

int TCelListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant TCelListModel::data(const QModelIndex& index, int role) const {
    // The row is checked against the library as it is now, so an index kept from before a removal
    // gets an empty answer instead of reading past the end.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const TCelLibrary::TRow& row = library_.Rows()[index.row()];
    if (role == Qt::CheckStateRole && index.column() == 0) return row.Checked ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::ToolTipRole) {
        const QString description = row.File->GetDescription(GetLanguageCode());
        const QString warning = row.File->GetWarning(GetLanguageCode());
        // With either text empty, the sum is just the other one, or nothing; the blank line
        // between them is put in only when both are there.
        return description.isEmpty() || warning.isEmpty() ? description + warning : description + "\n\n" + warning;
    }
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
        case 0: return FileNameOf(row.File->FileName());
        case 1:
            return row.File->Bathymetric() ? Translate("Elev.Bathymetric", "Bathymetric")
                                           : Translate("Elev.Elevation", "Elevation");
        default: return QDir::toNativeSeparators(FolderOf(row.File->FileName()));
    }
}

// Accepts nothing but the check box in the first column, which matches flags(): that column alone
// is marked as checkable. Any value other than Qt::Checked, a partial check included, counts as
// unchecked.
bool TCelListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || index.column() != 0) return false;
    library_.SetChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags TCelListModel::flags(const QModelIndex& index) const {
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return index.column() == 0 ? flags | Qt::ItemIsUserCheckable : flags;
}

QVariant TCelListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case 0: return Translate("G06520", "File Name:");
        case 1: return Translate("Elev00130", "Data Type");
        default: return Translate("F0306090", "Path");
    }
}

// The source list.

TSourceListModel::TSourceListModel(TElevHeadersList& list) : list_(list) {}

// Rows run through the sources first and the pending imports after them. With 5 sources and 2
// pending, rows 0 to 4 are sources and rows 5 and 6 are pending_[0] and pending_[1]. The methods
// below rely on this order.
int TSourceListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(list_.Sources().size() + pending_.size());
}

int TSourceListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

// Gives null for a pending row as well as for a row out of range, and callers use that to tell a
// pending row from a source. The list keeps ownership of the header, so the pointer is good only
// while the source is listed.
TElevHeader* TSourceListModel::SourceAt(int row) const {
    return row >= 0 && row < static_cast<int>(list_.Sources().size()) ? list_.Sources()[row].get() : nullptr;
}

// For Dem and Bil sources the caption is the file name without its folder; for other kinds
// FileName is shown as it stands. A pending row shows the name it was added with, and a row past
// the end gives an empty string.
QString TSourceListModel::CaptionAt(int row) const {
    if (const TElevHeader* source = SourceAt(row)) {
        return source->Kind == SourceKind::Dem || source->Kind == SourceKind::Bil ? FileNameOf(source->FileName)
                                                                                  : source->FileName;
    }
    const int pending = row - static_cast<int>(list_.Sources().size());
    return pending >= 0 && pending < static_cast<int>(pending_.size()) ? pending_[pending].Name : QString();
}

// The row must be below rowCount(): past the sources it is used directly as an index into
// pending_. Missing covers two cases, a source whose data is not present and a pending row whose
// import failed; SourceAt tells them apart.
TSourceListModel::RowState TSourceListModel::StateAt(int row) const {
    if (const TElevHeader* source = SourceAt(row)) return source->DataPresent() ? RowState::Present : RowState::Missing;
    const int pending = row - static_cast<int>(list_.Sources().size());
    return pending_[pending].Failed ? RowState::Missing : RowState::Importing;
}

// Looks through sources and pending rows alike, without regard to case, so a name still waiting to
// be imported counts as taken.
bool TSourceListModel::HasCaption(const QString& caption) const {
    for (int row = 0; row < rowCount(); ++row) {
        if (CaptionAt(row).compare(caption, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

// An identity that outlives a model reset, when row numbers may no longer fit. For a pending row
// the Source part is null and the caption alone stands for it.
TSourceListModel::TRowId TSourceListModel::IdAt(int row) const {
    return {SourceAt(row), CaptionAt(row)};
}

// Finds a remembered row again, or gives -1 if it has gone. An identity with a null Source matches
// by caption alone, so a pending "a.dem" that has meanwhile become a source with the caption
// "a.dem" is still found, now as that source.
int TSourceListModel::RowOf(const TRowId& id) const {
    for (int row = 0; row < rowCount(); ++row) {
        // The address alone could be that of a later source; the caption tells them apart.
        if ((!id.Source || SourceAt(row) == id.Source) && CaptionAt(row).compare(id.Caption, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

QVariant TSourceListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role == Qt::DecorationRole && index.column() == 0) {
        // Present rows get no icon, so only rows that are waiting, failed or without their data
        // stand out.
        switch (StateAt(index.row())) {
            case RowState::Present: return {};
            case RowState::Importing: return ToolIcon("clock");
            case RowState::Missing: return ToolIcon("circle-alert");
        }
    }
    if (role == Qt::UserRole) return static_cast<int>(StateAt(index.row()));
    if (role != Qt::DisplayRole) return {};
    if (index.column() == 0) return CaptionAt(index.row());
    const TElevHeader* source = SourceAt(index.row());
    return source ? source->QuadName : QString();
}

QVariant TSourceListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return section == 0 ? Translate("F0300690", "File") : Translate("F0300700", "Name");
}

// The model does not listen to the source list, so whoever adds or removes sources has to call
// this afterwards. The reset passes through the sorting proxy and ends in ChooseKeptSources, which
// restores the selection.
void TSourceListModel::Reload() {
    beginResetModel();
    endResetModel();
}

void TSourceListModel::AddPending(const QString& name) {
    beginResetModel();
    pending_.push_back({name});
    endResetModel();
}

// The failed row stays in the list, now with the state Missing, until RemovePending takes it out.
// Every pending row of that name is marked, whatever its case.
void TSourceListModel::SetPendingFailed(const QString& name) {
    beginResetModel();
    for (TPending& pending : pending_) {
        if (pending.Name.compare(name, Qt::CaseInsensitive) == 0) pending.Failed = true;
    }
    endResetModel();
}

void TSourceListModel::RemovePending(const QString& name) {
    beginResetModel();
    std::erase_if(pending_,
                  [&](const TPending& pending) { return pending.Name.compare(name, Qt::CaseInsensitive) == 0; });
    endResetModel();
}

// The window.

TElevLibForm::TElevLibForm(QWidget* parent, TCelLibrary& library, const QString& programKey)
    : TToolWindow(parent, "ElevLibForm", Translate("F0300500", "Elevation Library")),
      library_(library),
      sources_((SetElevationFolder(GetElevationsFolder()), AcquireSourceList())),
      programKey_(programKey),
      settingsKey_(programKey + "\\Elevations"),
      celModel_(new TCelListModel(library)),
      sourceModel_(new TSourceListModel(sources_)),
      sortedSources_(new QSortFilterProxyModel(this)),
      pages_(Make<QTabWidget>(this, "LibraryPages")) {
    // By now the initialisers have set the elevation folder and then acquired the source list. The
    // comma operator in the double parentheses fixes that order, so the folder is in place when
    // the list is acquired.
    celModel_->setParent(this);
    sourceModel_->setParent(this);
    setMinimumSize(300, 150);
    const Settings altitude = Settings(settingsKey_).Sub("Altitude");
    askForRemovableDrive_ = altitude.ReadBool("AskForRemovableDrive", true);

    // The pages use both models and the proxy, so they are built after these. The rest of the
    // constructor needs the widgets that the pages create, among them importType_ and the progress
    // bar.
    pages_->addTab(MakeCelPage(), Translate("Elev00100", "Corvane Elevation Files"));
    pages_->addTab(MakeSourcePage(), Translate("Elev01000", "Corvane 3 Elevation Library"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    // A stored number outside the range is moved to its nearest end: 9 gives 5 and -1 gives 0.
    importType_->setCurrentIndex(std::clamp(altitude.ReadInt("Elev_lib_default_type", 0), 0, 5));

    connect(&sources_, &TElevHeadersList::CopyProgress, this,
            [this](int count, int index, const QString& source, const QString&) {
                // The index counts from 0 and the text from 1: the first of three files reads "(1
                // of 3)" while the bar stands at 0 of 3. A single file gets no count.
                progressPane_->setText(Translate("Elev.Importing", "Importing: ") + FileNameOf(source) +
                                       (count > 1 ? QString("  (%1 of %2)").arg(index + 1).arg(count) : QString()));
                progress_->setMaximum(count);
                progress_->setValue(index);
                progress_->show();
                ShowImportActive(true);
            });
    connect(&sources_, &TElevHeadersList::SourceAdded, this,
            [this](TElevHeader* header, int count, int done, const QString& source, const QString&) {
                // Pending rows are found by file name without folder, so the path from the signal
                // is cut down first. A null header means the import failed; the row then stays,
                // marked as failed, instead of making way for a source.
                if (header)
                    sourceModel_->RemovePending(FileNameOf(source));
                else
                    sourceModel_->SetPendingFailed(FileNameOf(source));
                progress_->setMaximum(count);
                progress_->setValue(done);
                sourceModel_->Reload();
                ShowSourceCounts();
            });
    connect(&sources_, &TElevHeadersList::CopyDone, this, [this](const QString& notice) {
        // The signs of a running import are cleared before the notice is shown, so the window does
        // not look busy while the box stands. Listeners hear of the change after that.
        ShowImportActive(false);
        progress_->hide();
        progressPane_->clear();
        if (!notice.isEmpty()) ShowWarningBox(notice);
        emit OnLibraryChanged();
    });
    resize(560, 420);
    // Neither call waits for a signal: they set the first state of the delete command, the status
    // line, the title and the counts, which would otherwise stay unset until something changed.
    CelSelectionChanged();
    RefreshSourceView();
    // The list was read when the program started, or just now; a list file that was not read whole is told once.
    if (const QString problem = sources_.TakeLoadProblem(); !problem.isEmpty()) ShowWarningBox(problem);
}

TElevLibForm::~TElevLibForm() {
    // The program is on its way out, and no box may run its event loop now: a settings file that cannot be written
    // was told when the main window closed ("Some of your data could not be saved"), and the window still goes.
    try {
        library_.Save();
    } catch (const std::exception& error) {
        // The error is logged and goes no further, because an exception that leaves a destructor
        // ends the program.
        qWarning("%s", qPrintable(MessageOf(error)));
    }
    // The views and models go first: the list they show may go with the release.
    delete pages_;
    // The proxy reads from the source model, so it goes first. All of these are children of the
    // window, but a child deleted by hand leaves its parent's list, so the window does not delete
    // it again.
    delete sortedSources_;
    delete sourceModel_;
    delete celModel_;
    ReleaseSourceList();
}

QWidget* TElevLibForm::MakeCelPage() {
    auto* page = new QWidget;
    page->setObjectName("CelTabSheet");
    auto* bar = Make<QToolBar>(page, "CelToolBar");
    AddTool(bar, "OpenCelButton", Translate("Elev00110", "Add Elevation File to Library"), "file-plus",
            [this] { OpenCelFiles(); });
    AddTool(bar, "DeleteCelButton", Translate("Elev00120", "Remove Elevation File from Library"), "trash-2", [this] {
        DeleteSelectedCelFiles();
    })->setEnabled(false);
    AddTool(bar, "HelpButton2", Translate("G00141", "Help"), "circle-help", [] { ShowHelp(HelpTopic); });

    celList_ = Make<QTreeView>(page, "CelListView");
    celList_->setModel(celModel_);
    celList_->setRootIsDecorated(false);
    celList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    celList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    celList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // setModel gives the view a new selection model, so this connection has to be made after it.
    connect(celList_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TElevLibForm::CelSelectionChanged);
    // A selection model that is reset clears itself without emitting selectionChanged. Without
    // this connection the delete command and the status line would go on showing a selection that
    // is no longer there.
    connect(celModel_, &QAbstractItemModel::modelReset, this, &TElevLibForm::CelSelectionChanged);
    celStatus_ = Make<QLabel>(page, "StatusBar1");

    auto* group = Make<QGroupBox>(page, "GroupBox1", Translate("Elev00140", "Elevation File Priority"));
    useElevation_ = Make<QCheckBox>(group, "ElevationCheckBox", Translate("Elev00150", "Use Elevation Files"));
    useBathymetric_ = Make<QCheckBox>(group, "BathymetricCheckBox", Translate("Elev00170", "Use Bathymetric Files"));
    elevationPriority_ =
        Make<QRadioButton>(group, "ElevationRadioButton", Translate("Elev00160", "Elevation Priority"));
    bathymetricPriority_ =
        Make<QRadioButton>(group, "BathymetricRadioButton", Translate("Elev00180", "Bathymetric Priority"));
    elevationPriority_->setToolTip(Translate("Elev00165", "Elevation data will have priority over Bathymetric data"));
    bathymetricPriority_->setToolTip(Translate("Elev00185", "Bathymetric data will have priority over Elevation data"));
    // The stored choices are put into the buttons before toggled is connected below, so filling
    // them in does not call UseChanged and write to the library.
    useElevation_->setChecked(library_.UseElevation());
    useBathymetric_->setChecked(library_.UseBathymetric());
    (library_.BathymetricPriority() ? bathymetricPriority_ : elevationPriority_)->setChecked(true);
    auto* grid = new QGridLayout(group);
    grid->addWidget(useElevation_, 0, 0);
    grid->addWidget(elevationPriority_, 0, 1);
    grid->addWidget(useBathymetric_, 1, 0);
    grid->addWidget(bathymetricPriority_, 1, 1);
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{useElevation_, useBathymetric_,
                                                                           elevationPriority_, bathymetricPriority_}) {
        // One slot serves all four buttons, because UseChanged reads the whole state afresh. A
        // click on one radio button also switches off the other and so calls it twice, which does
        // no harm.
        connect(button, &QAbstractButton::toggled, this, &TElevLibForm::UseChanged);
    }

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(bar);
    layout->addWidget(celList_, 1);
    layout->addWidget(group);
    layout->addWidget(celStatus_);
    return page;
}

QWidget* TElevLibForm::MakeSourcePage() {
    auto* page = new QWidget;
    page->setObjectName("Cvn3ElevLibTabSheet");
    auto* bar = Make<QToolBar>(page, "SourceToolBar");
    importType_ = Make<QComboBox>(page, "ImportFileType_ComboBox");
    // Items are added in the order of ImportKinds, so the index of the box is also the index of
    // the kind.
    for (const TImportKind& kind : ImportKinds) importType_->addItem(Translate(kind.Name));
    importType_->setToolTip(Translate("Elev.ImportType", "Kind of elevation data to import"));
    // Connected only after the items are in: the first item added to an empty box becomes the
    // current one, and its signal would write 0 over the stored choice before the constructor has
    // read it.
    connect(importType_, &QComboBox::currentIndexChanged, this,
            [this](int index) { Settings(settingsKey_).Sub("Altitude").WriteInt("Elev_lib_default_type", index); });
    bar->addWidget(importType_);
    AddTool(bar, "ImportButton", Translate("F0300710", "Import Elevation Files"), "file-input",
            [this] { Import(ImportType()); });
    AddTool(bar, "DeleteButton", Translate("F0300720", "Delete Elevation Files"), "trash-2",
            [this] { DeleteSelectedSources(); });
    AddTool(bar, "QueryButton", Translate("Elev01010", "Query Elevation"), "mountain", [this] { ShowQueryForm(); });
    AddTool(bar, "InternetButton", Translate("F0300730", "Internet Resources"), "globe", [this] {
        OpenResourcesPage(this, ElevationResourcesAddress, Translate("F0300730", "Internet Resources"),
                          Translate("Elev.WebAddress", "Web page about elevation data:"));
    });
    AddTool(bar, "HelpButton", Translate("G00141", "Help"), "circle-help", [] { ShowHelp(HelpTopic); });
    SetHelpContext(*this, HelpTopic);

    filesList_ = Make<QTreeView>(page, "FilesListView");
    // The view shows the proxy, not the source model, so a row number from the view must go
    // through mapToSource before it is used with sourceModel_. SelectedSourceRows does this.
    sortedSources_->setSourceModel(sourceModel_);
    sortedSources_->setSortCaseSensitivity(Qt::CaseInsensitive);
    filesList_->setModel(sortedSources_);
    filesList_->setSortingEnabled(true);
    // Column -1 means no sorting: rows keep the order of the source model, pending ones last,
    // until the user clicks a header.
    filesList_->sortByColumn(-1, Qt::AscendingOrder);
    filesList_->setRootIsDecorated(false);
    filesList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    filesList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    filesList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    filesList_->installEventFilter(this);
    connect(filesList_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TElevLibForm::SourceSelectionChanged);
    // Connected after setModel, so the view and its selection model have handled the reset, and
    // dropped the old selection, by the time ChooseKeptSources selects anew.
    connect(sortedSources_, &QAbstractItemModel::modelReset, this, &TElevLibForm::ChooseKeptSources);
    auto* deleteKey = MakeAction(filesList_, "DeleteSourceKey", Translate("F0300720", "Delete Elevation Files"), {},
                                 [this] { DeleteSelectedSources(); });
    deleteKey->setShortcut(QKeySequence::Delete);
    // The key works only while the list itself has the focus, so Delete pressed in another field
    // of the window removes no sources.
    deleteKey->setShortcutContext(Qt::WidgetShortcut);
    filesList_->addAction(deleteKey);

    info_ = Make<QPlainTextEdit>(page, "InfoMemo");
    info_->setReadOnly(true);
    info_->setFocusPolicy(Qt::NoFocus);
    countPane_ = Make<QLabel>(page, "CountPane");
    progressPane_ = Make<QLabel>(page, "ProgressPane");
    progress_ = Make<QProgressBar>(page, "ImportProgressBar");
    progress_->hide();
    importActive_ = Make<QLabel>(page, "ImportActiveImage");
    importActive_->hide();
    progressTimer_ = new QTimer(this);
    progressTimer_->setObjectName("ProgressTimer");
    progressTimer_->setInterval(100);
    connect(progressTimer_, &QTimer::timeout, this, &TElevLibForm::StepImportImage);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(bar);
    auto* panes = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(Make<QLabel>(page, "ElevFilesListLabel", Translate("F0300670", "Elevation Files")));
    left->addWidget(filesList_, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(Make<QLabel>(page, "ContentsLabel", Translate("F0300680", "Contents of Elevation File")));
    right->addWidget(info_, 1);
    panes->addLayout(left, 1);
    panes->addLayout(right, 1);
    layout->addLayout(panes, 1);
    auto* status = new QHBoxLayout;
    status->addWidget(countPane_);
    status->addWidget(importActive_);
    status->addWidget(progressPane_, 1);
    status->addWidget(progress_);
    layout->addLayout(status);
    return page;
}

// The list can change while the window is hidden, so the title, rows and counts are brought up to
// date each time it is shown.
void TElevLibForm::showEvent(QShowEvent* event) {
    RefreshSourceView();
    TToolWindow::showEvent(event);
}

void TElevLibForm::RefreshSourceView() {
    setWindowTitle(Translate("F0300500", "Elevation Library") + " - " + QDir::toNativeSeparators(ElevationFolder()));
    sourceModel_->Reload();
    ShowSourceCounts();
}

// CEL files.

bool LoadCelFile(TCelLibrary& library, const QString& path, bool checked) {
    ShowSplashStatus(Translate("F0606050", "Loading Elevation Library") + ": " + FileNameOf(path));
    // A file already in the library, or a path that is not an existing file, is passed over with
    // false. An error raised while the file is added is not caught here but goes on to the caller.
    if (library.HasFile(path) || !QFileInfo(path).isFile()) return false;
    library.AddCelFile(path, checked);
    return true;
}

// Returns true only if the file was newly added. With showWarning false neither an error nor the
// file's own warning is shown, which suits adding many files in a row, as ImportOldLibrary does.
bool TElevLibForm::AddCelFile(const QString& path, bool checked, bool showWarning) {
    try {
        if (!LoadCelFile(library_, path, checked)) return false;
    } catch (const ECorvane& error) {
        // An unreadable file gets no row; the user who picked it hears why.
        if (showWarning) ShowErrorBox(FileNameOf(path) + ": " + error.Message());
        return false;
    }
    if (!showWarning) return true;
    // The text is taken before the box is shown: files still loading from the start join the rows while it stands.
    const auto& rows = library_.Rows();
    const auto added = std::ranges::find_if(rows, [&](const auto& row) { return row.File->FileName() == path; });
    const QString warning = added == rows.end() ? QString() : added->File->GetWarning(GetLanguageCode()).trimmed();
    if (!warning.isEmpty()) ShowWarningBox(FileNameOf(path) + ":\r\n\r\n" + warning);
    return true;
}

void TElevLibForm::OpenCelFiles() {
    const QStringList paths = ChooseFilesToOpen(
        this, {.Title = QStringLiteral("Open Corvane Elevation Files"),
               .Filters = {QStringLiteral("Corvane Elevation Files (*.CEL)"), QStringLiteral("All Files (*)")}});
    for (const QString& path : paths) AddCelFile(path, true, true);
}

void TElevLibForm::DeleteSelectedCelFiles() {
    QModelIndexList rows = celList_->selectionModel()->selectedRows();
    // Rows are removed from the bottom up, since each removal shifts the rows below it. For rows 1
    // and 4, removing 1 first would turn 4 into 3 and the wrong file would go. Only the row
    // numbers are used, as the indexes themselves do not survive the resets.
    std::ranges::sort(rows, std::greater<>(), &QModelIndex::row);
    for (const QModelIndex& row : rows) library_.RemoveRow(row.row());
}

void TElevLibForm::CelSelectionChanged() {
    const QModelIndexList rows = celList_->selectionModel()->selectedRows();
    if (QAction* action = findChild<QAction*>("DeleteCelButton")) action->setEnabled(!rows.isEmpty());
    // The CEL list has no sorting proxy, so a row of the view is directly a row of the library. A
    // description is shown only when exactly one file is selected.
    celStatus_->setText(rows.size() == 1 ? library_.Rows()[rows.front().row()].File->GetDescription(GetLanguageCode())
                                         : QString());
}

void TElevLibForm::UseChanged() {
    library_.SetUse(useElevation_->isChecked(), useBathymetric_->isChecked(), bathymetricPriority_->isChecked());
}

void ShowDataWarnings(const TCelLibrary& library, const QString& programKey) {
    const Settings warnings = Settings(programKey + "\\Elevation").Sub("Warnings");
    // Today as a count of days from a fixed day zero: the day after it is 1. Stored as a plain
    // integer, it needs only a comparison to tell whether this has already run today.
    const int today = static_cast<int>(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
    if (warnings.ReadInt("Date", 0) == today) return;
    // The day is written before the warnings are looked at, so the check runs at most once a day
    // even when there was nothing to tell. A file added later the same day is not announced from
    // here until another day.
    warnings.WriteInt("Date", today);
    const QStringList texts = library.Warnings(GetLanguageCode());
    if (texts.isEmpty()) return;
    QString text =
        texts.size() == 1
            ? Translate("Elev.Warning", "Some data in the elevation library includes the following important warning:")
            : Translate("Elev.Warnings",
                        "Some data in the elevation library includes the following important warnings:");
    for (const QString& warning : texts) text += "\n\n" + warning;
    ShowWarningBox(text);
}

void TElevLibForm::ShowDataWarnings() {
    ::ShowDataWarnings(library_, programKey_);
}

void TElevLibForm::ImportOldLibrary() {
    const QString old = WithTrailingSlash(GetCommonAppDataFolder()) + "Corvane/Elevations/Corvane.ell";
    const QString folder = WithTrailingSlash(GetAppDataFolder()) + "Corvane/Elevations/";
    // The old list is taken over only when there are no sources now, so it cannot replace sources
    // that are in use.
    if (sources_.Sources().empty() && QFileInfo(old).isFile()) {
        // An empty list here may be all that could be read of the current file, which the copy would replace.
        if (ListFileHoldsSources(folder + "Corvane.ell")) {
            ShowWarningBox(Format(Translate("Elev.OldListNotTaken",
                                            "The elevation source list of the previous version was not taken over: "
                                            "%s could not be read in full, and stays as it is."),
                                  QDir::toNativeSeparators(folder + "Corvane.ell")));
        } else {
            try {
                // The folder has to exist before the copy, and the copy has to be in place before
                // LoadSourceList reads the file of that name from the same folder.
                ForceFolders(folder);
                CopyFileSafely(old, folder + "Corvane.ell");
                LoadSourceList(folder);
            } catch (const ECorvane& error) {
                ShowErrorBox(error.Message());
            }
        }
    }
    const Settings rows(R"(Software\Corvane\Corvane3\Elevation)");
    const int count = Settings(R"(Software\Corvane\Corvane3)").Sub("Elevation").ReadInt("Count", 0);
    for (int i = 0; i < count; ++i) {
        // Entries are stored under four-digit names counted from 0, so entry 12 is "0012". Files
        // already in the library or gone from the disk are passed over silently, so running this
        // again adds nothing twice.
        const Settings row = rows.Sub(QString("%1").arg(i, 4, 10, QChar('0')));
        AddCelFile(row.ReadString("Path"), row.ReadBool("Checked", true), false);
    }
}

void TElevLibForm::LoadSourceList(const QString& folder) {
    // The sources in memory are dropped first. The folder is set next, because the path of the
    // list file is built from it, and only then is the file read.
    sources_.Clear();
    SetElevationFolder(folder);
    sources_.SetListFile(ElevationFolder() + "Corvane.ell");
    try {
        sources_.LoadFromFile();
    } catch (const ECorvane& error) {
        // The stored problem is taken and dropped, as the box below already tells the user about
        // the failure; left in place, it could be told a second time.
        sources_.TakeLoadProblem();
        ShowErrorBox(error.Message());
    }
    // Runs after a failure too, so the view shows whatever the list now holds.
    RefreshSourceView();
}

void TElevLibForm::SaveChangedSources() {
    try {
        if (const QString notice = sources_.SaveToFile(ElevationFolder() + "Corvane.ell"); !notice.isEmpty())
            ShowWarningBox(notice);
    } catch (const ECorvane& error) {
        ShowErrorBox(error.Message());
    }
    // Emitted even if the save failed: the list in memory has changed all the same, and the height
    // query has to follow it.
    emit OnLibraryChanged();
}

// Sources.

void TElevLibForm::UpdateSourceCommands() {
    // A row still being converted cannot go yet.
    const bool removable = !importing_ && std::ranges::any_of(SelectedSourceRows(), [this](int row) {
        // One removable row is enough to enable the command, since DeleteSelectedSources skips
        // rows still being imported. A failed import has the state Missing and can be removed.
        return sourceModel_->StateAt(row) != TSourceListModel::RowState::Importing;
    });
    // The tool button and the Delete key are separate actions, so both have to be switched
    // together.
    for (const char* name : {"DeleteButton", "DeleteSourceKey"}) {
        if (auto* remove = findChild<QAction*>(name)) remove->setEnabled(removable);
    }
    if (auto* import = findChild<QAction*>("ImportButton")) import->setEnabled(!importing_);
}

// Also updates the commands, so callers that change the rows or the selection need only this one
// call.
void TElevLibForm::ShowSourceCounts() {
    const int total = sourceModel_->rowCount();
    const int selected = filesList_ ? static_cast<int>(filesList_->selectionModel()->selectedRows().size()) : 0;
    UpdateSourceCommands();
    const QString text = ElevationFileCountText(selected, total);
    countPane_->setText(text);
}

// Gives rows of the source model, highest first, not rows as shown: with sorting on, the top line
// of the view may be source row 7.
std::vector<int> TElevLibForm::SelectedSourceRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : filesList_->selectionModel()->selectedRows()) {
        rows.push_back(sortedSources_->mapToSource(index).row());
    }
    std::ranges::sort(rows, std::greater<>());
    return rows;
}

void TElevLibForm::SourceSelectionChanged() {
    // The identities are noted now, while the rows are valid, so that ChooseKeptSources can find
    // the same entries after the next reset.
    chosenSources_.clear();
    for (const int row : SelectedSourceRows()) chosenSources_.push_back(sourceModel_->IdAt(row));
    ShowSourceCounts();
    info_->clear();
    const std::vector<int> rows = SelectedSourceRows();
    if (rows.size() != 1) return;
    // A pending row has no source, so for it the contents pane stays empty.
    if (const TElevHeader* source = sourceModel_->SourceAt(rows.front()))
        info_->setPlainText(source->GetInfo().join('\n'));
}

void TElevLibForm::ChooseKeptSources() {
    QItemSelection chosen;
    // The loop must be done with chosenSources_ before anything is selected, because selecting
    // calls SourceSelectionChanged, which rebuilds that list. Entries that have gone are skipped.
    for (const TSourceListModel::TRowId& id : chosenSources_) {
        const int row = sourceModel_->RowOf(id);
        if (row < 0) continue;
        const QModelIndex shown = sortedSources_->mapFromSource(sourceModel_->index(row, 0));
        chosen.select(shown, shown);
    }
    if (chosen.isEmpty()) {
        chosenSources_.clear();
        // With nothing left to select there will be no selectionChanged, so the slot is called
        // directly to clear the contents pane and update the counts and commands.
        SourceSelectionChanged();
        return;
    }
    // Moves the keyboard position without touching the selection; the selection is then set in one
    // step below, so the slot runs once for the whole set.
    filesList_->selectionModel()->setCurrentIndex(chosen.indexes().front(), QItemSelectionModel::NoUpdate);
    filesList_->selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TElevLibForm::DeleteSelectedSources() {
    const std::vector<int> rows = SelectedSourceRows();
    if (rows.empty() || importing_) return;
    // The sources chosen, by identity: a conversion that ends while the question is open adds a source in the place
    // of a pending row, so the row numbers may then point elsewhere. A row whose conversion failed has no source and
    // goes by its name; one still being converted stays.
    struct TChosen {
        const TElevHeader* Source;
        QString FileName;
    };
    std::vector<TChosen> chosen;
    QStringList failed;
    for (const int row : rows) {
        if (const TElevHeader* source = sourceModel_->SourceAt(row)) {
            chosen.push_back({source, source->FileName});
        } else if (sourceModel_->StateAt(row) == TSourceListModel::RowState::Missing) {
            failed << sourceModel_->CaptionAt(row);
        }
    }
    // Failed imports count along with real sources: two sources and one failed row ask about 3
    // files.
    const auto count = chosen.size() + failed.size();
    if (count == 0) return;
    const QString question =
        count == 1
            ? Translate("F0300561", "Remove file from elevation library?")
            : Translate("F0300571", "%d files will be removed from the library.\r\n\r\nRemove files from library?")
                  .replace("%d", QString::number(count));
    if (ShowTitledMessageBox(Translate("F0300580", "Confirmation"), question, MessageKind::Confirmation,
                             QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
        // Only those still listed go; one that went meanwhile is not taken for whatever now has its address. Each
        // removal waits for a height query that is inside the list, which is one look-up, so that none sees half of it.
        std::vector<TElevHeader*> doomed;
        // The sources are gathered first and removed afterwards, since RemoveSource changes the
        // very list this loop walks through.
        for (const auto& held : sources_.Sources()) {
            if (std::ranges::any_of(chosen, [&](const TChosen& one) {
                    return one.Source == held.get() && one.FileName == held->FileName;
                }))
                doomed.push_back(held.get());
        }
        for (TElevHeader* source : doomed) sources_.RemoveSource(source);
        for (const QString& name : failed) sourceModel_->RemovePending(name);
        // Shown before the save, whose failure is told in a box while the list stays on the screen.
        sourceModel_->Reload();
        SaveChangedSources();
    }
    // Done whatever the answer was: the folder is set again from GetElevationsFolder, and the
    // refresh then shows it in the title.
    SetElevationFolder(GetElevationsFolder());
    RefreshSourceView();
}

int TElevLibForm::ImportType() const {
    return importType_->currentIndex();
}

void TElevLibForm::ShowQueryForm() {
    // The form is made at the first request and then kept. The connections belong inside this
    // branch, as making them at each call would run UpdateElevation several times for one change.
    if (!queryForm_) {
        queryForm_ = new TQueryElevationForm(this);
        // The height shown follows the sources and the CEL files as they change.
        connect(this, &TElevLibForm::OnLibraryChanged, queryForm_, &TQueryElevationForm::UpdateElevation);
        connect(&library_, &TCelLibrary::Changed, queryForm_, &TQueryElevationForm::UpdateElevation);
    }
    queryForm_->Present();
}

TQueryElevationForm::TQueryElevationForm(QWidget* parent)
    : TToolWindow(parent, "QueryElevationForm", Translate("Elev02000", "Query Elevation")),
      location_(Make<TLocationEdit>(this, "LocationEdit")),
      height_(Make<QLabel>(this, "HeightLabel")) {
    setToolTip(QStringLiteral("Query Elevation Library"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(location_);
    auto* row = new QHBoxLayout;
    row->addWidget(Make<QLabel>(this, "ElevationLabel", Translate("Elev02010", "Elevation:")));
    row->addWidget(height_, 1);
    layout->addLayout(row);
    connect(location_, &TLocationEdit::OnChange, this, &TQueryElevationForm::UpdateElevation);
    // Fills the height label at once, as no change signal has come from the location field yet.
    UpdateElevation();
}

QString TQueryElevationForm::HeightText() const {
    return height_->text();
}

// Takes no arguments and reads the position afresh, so the same slot can answer a change of
// position, of the sources or of the CEL files.
void TQueryElevationForm::UpdateElevation() {
    std::optional<TLatLong> position;
    try {
        position = location_->GetPosition();
    } catch (const ECorvane&) {
        // Numbers typed half-way give no position yet, and no height.
    }
    // Kept apart from the block above because the two errors are treated differently: a position
    // that cannot be read is passed over, while a failed look-up shows its message. Without a
    // position no look-up is made, and UnknownAltitude is formatted in place of a height.
    try {
        const std::optional<double> height = position ? HeightAt(*position) : std::nullopt;
        height_->setText(FormatDepth(height.value_or(UnknownAltitude)));
    } catch (const ECorvane& error) {
        // A source that fails says why where the height would stand, instead of a message box at every key.
        height_->setText(error.Message());
    }
}
