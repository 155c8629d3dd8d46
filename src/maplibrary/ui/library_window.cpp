#include "maplibrary/ui/library_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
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
      panel_(new TMapLibraryPanel(library, this)) {
    // One place for the library window, whichever edition shows it.
    setProperty(SharedPlacementProperty, true);
    auto* status = Make<QStatusBar>(this, "StatusBar");
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins({});
    layout->addWidget(panel_, 1);
    layout->addWidget(status);
    resize(RoomyFor(*this, 22));
    connect(&panel_->Browser(), &TLibraryBrowser::SelectionChanged, status, [this, status] {
        const TCvnMapInfo* map = panel_->SelectedMap();
        status->showMessage(map ? map->FileName : QString());
    });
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
      panel_(new TMapLibraryPanel(library, this, PanelUse::Picking)),
      lock_(Make<QCheckBox>(this, "LockCheckBox", Translate("G06634", "Lock Folders and Maps"))) {
    Body()->addWidget(panel_, 1);
    auto* name = Make<QLabel>(this, "NameLabel");
    name->setTextFormat(Qt::PlainText);
    auto* rights = Make<QPlainTextEdit>(this, "CopyrightMemo");
    rights->setReadOnly(true);
    rights->setFixedHeight(fontMetrics().height() * 3);
    QFormLayout* form = AddForm();
    form->addRow(Translate("G06632", "Name:"), name);
    form->addRow(Translate("G06633", "Copyright:"), rights);
    form->addRow(lock_);
    resize(RoomyFor(*this, 30));

    const auto showChoice = [this, name, rights] {
        const TCvnMapInfo* map = panel_->SelectedMap();
        name->setText(map ? map->Name : QString());
        rights->setPlainText(map ? map->RightsNotice : QString());
        // Several maps can be chosen only while unlocked, to be moved or deleted; none of them is the one to open.
        Buttons()->button(QDialogButtonBox::Ok)->setEnabled(panel_->Browser().SelectedCount() <= 1);
    };
    connect(&panel_->Browser(), &TLibraryBrowser::SelectionChanged, name, showChoice);
    connect(panel_, &TMapLibraryPanel::MapActivated, this, &TOpenMapDlg::accept);
    connect(lock_, &QCheckBox::toggled, panel_, &TMapLibraryPanel::SetLocked);
    lock_->setChecked(true);
    showChoice();
    // A click on OK, Cancel or the lock must not take the focus from a name being typed, which would end the typing
    // first.
    for (QWidget* control : std::initializer_list<QWidget*>{Buttons()->button(QDialogButtonBox::Ok),
                                                            Buttons()->button(QDialogButtonBox::Cancel), lock_}) {
        control->setFocusPolicy(Qt::TabFocus);
    }

    QTreeView& list = panel_->Browser().ItemView();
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
        ShowStartFolder();
    }
    TDialog::showEvent(event);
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

bool TOpenMapDlg::Locked() const {
    return lock_->isChecked();
}

void TOpenMapDlg::SetLocked(bool locked) {
    lock_->setChecked(locked);
}

TOpenMapDlg::~TOpenMapDlg() {
    const QTreeView& list = panel_->Browser().ItemView();
    for (int column = 0; column < int(ColumnWidthNames.size()); ++column) {
        OpenDialogSettings().WriteInt(ColumnWidthNames[column], list.columnWidth(column));
    }
}
