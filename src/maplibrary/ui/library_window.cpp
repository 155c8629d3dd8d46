#include "maplibrary/ui/library_window.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTreeView>

#include "core/translate.h"
#include "core/ui/library_browser.h"
#include "core/ui/message_box.h"
#include "platform/settings.h"

namespace {

constexpr std::array ColumnWidthNames{"NameWidth", "ScaleWidth", "DateWidth"};

Settings OpenDialogSettings() {
    return Settings(R"(SOFTWARE\Corvane\Generic\OpenDialog)");
}

QSize RoomyFor(const QWidget& window, int lines) {
    return {window.fontMetrics().averageCharWidth() * 108, window.fontMetrics().height() * lines};
}

}  // namespace

TCvnLibForm::TCvnLibForm(TMapLibrary& library, QWidget* parent)
    : TToolWindow(parent, "MapLibForm", Translate("G06630", "Map Library")),
      panel_(new TMapLibraryPanel(library, this)),
      status_(Make<QStatusBar>(this, "StatusBar1")),
      normalFlags_(windowFlags()) {
    // One place for the library window, whichever edition shows it.
    setProperty(SharedPlacementProperty, true);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins({});
    layout->addWidget(panel_, 1);
    AddOkCancelPanel();
    layout->addWidget(okCancelPanel_);
    layout->addWidget(status_);
    resize(RoomyFor(*this, 22));
    connect(&panel_->Browser(), &TLibraryBrowser::SelectionChanged, this, &TCvnLibForm::ShowChoice);
    ShowChoice();
}

TCvnLibForm::~TCvnLibForm() {
    if (pickLoop_) pickLoop_->exit();
}

void TCvnLibForm::AddOkCancelPanel() {
    okCancelPanel_ = Make<QWidget>(this, "OKCancelPanel");
    nameLabel_ = Make<QLabel>(okCancelPanel_, "NameLabel");
    nameLabel_->setTextFormat(Qt::PlainText);
    copyrightMemo_ = Make<QPlainTextEdit>(okCancelPanel_, "CopyrightMemo");
    copyrightMemo_->setReadOnly(true);
    copyrightMemo_->setFrameShape(QFrame::NoFrame);
    copyrightMemo_->setFixedHeight(fontMetrics().height() * 3);
    ok_ = MakeButton(okCancelPanel_, "OKButton", Translate("G00120", "&OK"), [this] { PressOk(); });
    ok_->setDefault(true);
    QPushButton* cancel =
        MakeButton(okCancelPanel_, "CancelButton", Translate("G00130", "&Cancel"), [this] { PressCancel(); });
    lock_ = Make<QCheckBox>(okCancelPanel_, "LockCheckBox", Translate("G06634", "Lock Folders and Maps"));
    lock_->setChecked(true);
    connect(lock_, &QCheckBox::toggled, this, [this](bool locked) {
        if (InModalMode()) panel_->SetLocked(locked);
    });
    // A click on OK, Cancel or the lock must not take the focus from a name being typed, which would end the typing
    // first.
    for (QWidget* control : std::initializer_list<QWidget*>{ok_, cancel, lock_}) control->setFocusPolicy(Qt::TabFocus);

    auto* grid = new QGridLayout(okCancelPanel_);
    grid->addWidget(Make<QLabel>(okCancelPanel_, "Label1", Translate("G06632", "Name:")), 0, 0);
    grid->addWidget(nameLabel_, 0, 1);
    grid->addWidget(Make<QLabel>(okCancelPanel_, "Label2", Translate("G06633", "Copyright:")), 1, 0, Qt::AlignTop);
    grid->addWidget(copyrightMemo_, 1, 1, 2, 1);
    grid->addWidget(ok_, 0, 2);
    grid->addWidget(cancel, 1, 2, Qt::AlignTop);
    grid->addWidget(lock_, 3, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    okCancelPanel_->hide();
}

/// The one map selected, in the status bar and, for a pick, with its name and rights notice beside OK.
void TCvnLibForm::ShowChoice() {
    const TCvnMapInfo* map = panel_->SelectedMap();
    status_->showMessage(map ? map->FileName : QString());
    nameLabel_->setText(map ? map->Name : QString());
    copyrightMemo_->setPlainText(map ? map->RightsNotice : QString());
    ok_->setEnabled(map);
}

bool TCvnLibForm::InModalMode() const {
    return !okCancelPanel_->isHidden();
}

bool TCvnLibForm::Locked() const {
    return lock_->isChecked();
}

void TCvnLibForm::SetLocked(bool locked) {
    lock_->setChecked(locked);
}

/// A pick is an ordinary window with the panel of OK and Cancel, which only it locks; the library's own window floats
/// over the main window with its status bar, and changes what the user asks for.
void TCvnLibForm::SetModalMode(bool modal) {
    constexpr Qt::WindowFlags PickFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    okCancelPanel_->setVisible(modal);
    status_->setVisible(!modal);
    if (modal) normalFlags_ = windowFlags();
    setWindowFlags(modal ? PickFlags : normalFlags_);
    setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
    panel_->SetLocked(modal && lock_->isChecked());
    ShowChoice();
}

bool TCvnLibForm::SelectMapModalAt(const QString& folderPath) {
    if (TFolder* folder = folderPath.isEmpty() ? nullptr : panel_->Library().FindFolder(folderPath))
        panel_->Library().SetCurrentFolder(*folder);
    return SelectMapModal();
}

bool TCvnLibForm::SelectMapModal() {
    if (pickLoop_) return false;
    // Whatever the pick runs may end the program, and the window with it; then nothing of it is left to restore.
    const QPointer<TCvnLibForm> self(this);
    const bool wasShown = isVisible();
    hide();
    SetModalMode(true);
    emit PickStarting();
    if (!self) return false;
    QEventLoop loop;
    pickLoop_ = &loop;
    opened_ = endedByUser_ = false;
    Present();
    if (isVisible()) loop.exec(QEventLoop::DialogExec);
    if (!self) return false;
    pickLoop_ = nullptr;
    hide();
    SetModalMode(false);
    // Hidden by another hand, as by the end of the program, it stays hidden.
    if (wasShown && endedByUser_) Present();
    return opened_;
}

void TCvnLibForm::MapOpened() {
    if (pickLoop_) EndPick(true);
}

void TCvnLibForm::EndPick(bool opened) {
    opened_ = opened;
    endedByUser_ = true;
    hide();
}

void TCvnLibForm::PressOk() {
    if (panel_->Browser().EndNameEdit(true) || !panel_->SelectedMap()) return;
    panel_->OpenSelectedMap();
    // Still open on the map, which could not be made ready: the keys go on choosing.
    if (isVisible()) panel_->Browser().ItemView().setFocus();
}

void TCvnLibForm::PressCancel() {
    if (!panel_->Browser().EndNameEdit(false)) EndPick(false);
}

/// The window's own close button cancels a pick.
void TCvnLibForm::closeEvent(QCloseEvent* event) {
    if (pickLoop_) endedByUser_ = true;
    TToolWindow::closeEvent(event);
}

void TCvnLibForm::hideEvent(QHideEvent* event) {
    TToolWindow::hideEvent(event);
    if (pickLoop_ && !event->spontaneous()) pickLoop_->exit();
}

void TCvnLibForm::keyPressEvent(QKeyEvent* event) {
    if (!InModalMode()) return TToolWindow::keyPressEvent(event);
    if (event->matches(QKeySequence::Cancel)) return PressCancel();
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && ok_->isEnabled()) return PressOk();
    TToolWindow::keyPressEvent(event);
}

TKeptCurrentFolder::TKeptCurrentFolder(TFolderTree& tree)
    : tree_(&tree), path_(tree.CurrentFolder() ? tree.CurrentFolder()->Path() : QString()) {}

TKeptCurrentFolder::~TKeptCurrentFolder() {
    if (TFolder* folder = tree_ && !path_.isEmpty() ? tree_->FindFolder(path_) : nullptr)
        tree_->SetCurrentFolder(*folder);
}

TOpenMapDlg::TOpenMapDlg(TMapLibrary& library, QWidget* parent)
    : TDialog(parent, "OpenMapDlg", Translate("G05850", "Open Map")),
      library_(library),
      panel_(new TMapLibraryPanel(library, this, PanelUse::Picking)) {
    Body()->addWidget(panel_, 1);
    auto* name = Make<QLabel>(this, "NameLabel");
    name->setTextFormat(Qt::PlainText);
    auto* rights = Make<QPlainTextEdit>(this, "CopyrightMemo");
    rights->setReadOnly(true);
    rights->setFixedHeight(fontMetrics().height() * 3);
    QFormLayout* form = AddForm();
    form->addRow(Translate("G06632", "Name:"), name);
    form->addRow(Translate("G06633", "Copyright:"), rights);
    resize(RoomyFor(*this, 30));

    const auto showChoice = [this, name, rights] {
        const TCvnMapInfo* map = panel_->SelectedMap();
        name->setText(map ? map->Name : QString());
        rights->setPlainText(map ? map->RightsNotice : QString());
    };
    connect(&panel_->Browser(), &TLibraryBrowser::SelectionChanged, name, showChoice);
    connect(panel_, &TMapLibraryPanel::MapActivated, this, &TOpenMapDlg::accept);
    showChoice();

    QTreeView& list = panel_->Browser().ItemView();
    // Each column keeps the width that the user gives it, the names too.
    list.header()->setSectionResizeMode(0, QHeaderView::Interactive);
    for (int column = 0; column < int(ColumnWidthNames.size()); ++column) {
        const int width = OpenDialogSettings().ReadInt(ColumnWidthNames[column], list.columnWidth(column));
        if (width > 0) list.setColumnWidth(column, width);
    }
}

void TOpenMapDlg::accept() {
    if (panel_->Browser().EndNameEdit(true)) return;
    if (panel_->SelectedMap()) {
        TDialog::accept();
        // Still open on the map, which could not be made ready: the keys go on choosing.
        if (isVisible()) panel_->Browser().ItemView().setFocus();
        return;
    }
    const auto answer = ShowMessageBox(Translate("G05901", "No Map Selected"), MessageKind::Warning,
                                       QMessageBox::Abort | QMessageBox::Retry, 0, QMessageBox::Retry);
    if (answer == QMessageBox::Abort) TDialog::reject();
}

void TOpenMapDlg::Apply() {
    TCvnMapInfo* map = panel_->SelectedMap();
    chosen_ = nullptr;
    if (map && PrepareMapForOpening(*map, {}, this) == MapReadiness::Ready) chosen_ = map;
}

TCvnMapInfo* TOpenMapDlg::ChosenMap() const {
    return chosen_ && library_.FolderOf(chosen_) ? chosen_ : nullptr;
}

void TOpenMapDlg::SelectFolder(const QString& path) {
    startFolder_ = path;
    if (isVisible()) ShowStartFolder();
}

QString TOpenMapDlg::GetSelectedFolder() const {
    return library_.CurrentFolder() ? library_.CurrentFolder()->Path() : QString();
}

void TOpenMapDlg::showEvent(QShowEvent* event) {
    if (!event->spontaneous() && !keptFolder_) {
        keptFolder_.emplace(library_);
        FitNameColumn();
        ShowStartFolder();
    }
    TDialog::showEvent(event);
}

void TOpenMapDlg::FitNameColumn() {
    QTreeView& list = panel_->Browser().ItemView();
    const int rest = list.width() - list.columnWidth(1) - list.columnWidth(2) -
                     list.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list) - 4;
    const int width = OpenDialogSettings().ReadInt(ColumnWidthNames[0], rest);
    if (width > 0) list.setColumnWidth(0, width);
}

void TOpenMapDlg::ShowStartFolder() {
    TFolder* folder = startFolder_.isEmpty() ? nullptr : library_.FindFolder(startFolder_);
    if (!folder && !library_.TopFolders().empty()) folder = library_.TopFolders().front().get();
    if (!folder) return;
    library_.SetCurrentFolder(*folder);
    panel_->Browser().FolderView().scrollTo(library_.IndexOf(folder));
}

void TOpenMapDlg::reject() {
    if (!panel_->Browser().EndNameEdit(false)) TDialog::reject();
}

TOpenMapDlg::~TOpenMapDlg() {
    const QTreeView& list = panel_->Browser().ItemView();
    for (int column = 0; column < int(ColumnWidthNames.size()); ++column) {
        OpenDialogSettings().WriteInt(ColumnWidthNames[column], list.columnWidth(column));
    }
}
