/*
 * Builds the dialogs of an elevation import: two lists to choose files from, two questions and a
 * progress window. In both lists a search fills the rows, and a change of selection refreshes the
 * labels below them. The grid and DEM list keeps path and size in its rows, while the DTED list
 * keeps its cells in a vector matched to the rows by position. Apply() meets an empty selection
 * with a warning, where Retry throws ECancelled. The progress window handles pending events at
 * each update of its position or file name, so its Cancel button answers while the caller is busy.
 */
#include "elevation/ui/import_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/help_button.h"
#include "core/ui/message_box.h"
#include "core/ui/windows.h"
#include "platform/format.h"
#include "platform/paths.h"

namespace {

/// A row's size as it is shown: kilobytes, rounded up.
qint64 Kilobytes(qint64 bytes) {
    // Adding 1023 before the division rounds up: 1 byte gives 1, 1024 bytes give 1, 1025 give 2,
    // and an empty file gives 0.
    return (bytes + 1023) / 1024;
}

QTreeWidget* MakeList(QWidget* parent, const QString& objectName, const QStringList& columns) {
    auto* list = Make<QTreeWidget>(parent, objectName);
    list->setColumnCount(columns.size());
    list->setHeaderLabels(columns);
    list->setRootIsDecorated(false);
    // Several rows can be chosen with Ctrl or Shift, and a click in one column takes the whole
    // row.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setUniformRowHeights(true);
    list->setMinimumWidth(310);
    return list;
}

/// The list of files, the Copy Files box and a status row whose first label takes the room left. "Import Selected"
/// is OK; "Import All" selects every row first.
void LayOutImport(TDialog& dialog, QTreeWidget* list, QCheckBox* copy, std::initializer_list<QLabel*> status) {
    dialog.Body()->addWidget(list);
    dialog.Body()->addWidget(copy);
    auto* row = new QHBoxLayout;
    // Stretch 1 for the first label and 0 for the others: the count takes the spare width, and the
    // labels after it are pushed to the right.
    for (QLabel* label : status) row->addWidget(label, label == *status.begin() ? 1 : 0);
    dialog.Body()->addLayout(row);
    QPushButton* ok = dialog.Buttons()->button(QDialogButtonBox::Ok);
    ok->setText(Translate("F0300930", "Import Selected"));
    QPushButton* all = MakeButton(&dialog, "ImportAllButton", Translate("F0300940", "Import All"), [&dialog, list] {
        // selectAll() signals the change of selection before it returns, so the labels, and for
        // DTED the groups, are up to date when accept() follows. In the other order the dialog
        // would be accepted with the earlier selection.
        list->selectAll();
        dialog.accept();
    });
    dialog.Buttons()->addButton(all, QDialogButtonBox::ActionRole);
}

}  // namespace

QString ElevationFileCountText(int selected, int total) {
    // The selection is tested before the total, so the total stands alone only when nothing is
    // selected: 1 of 12 gives "1 File of 12 Selected", 0 of 12 gives "12 Files".
    if (selected == 1) return Format(Translate("F0300540", "1 File of %d Selected"), total);
    if (selected > 1) return Format(Translate("F0300550", "%d Files of %d Selected"), selected, total);
    if (total == 0) return Translate("F0300510", "No Files");
    if (total == 1) return Translate("F0300520", "1 File");
    return Format(Translate("F0300530", "%d Files"), total);
}

// Grid and DEM files.

namespace {
constexpr int SelectionHelpTopic = 2760;
}  // namespace

TSelectElevationFilesDlg::TSelectElevationFilesDlg(QWidget* parent, bool dem)
    : TDialog(parent, dem ? "SelectDEMFilesForm" : "SelectBILFilesForm",
              dem ? Translate("F0301040", "Import DEM Files") : QStringLiteral("Select BIL Files")),
      list_(MakeList(this, "FilesListView", {Translate("F0301050", "File Path"), Translate("F0301060", "File Size")})),
      copy_(Make<QCheckBox>(this, "CopyCheckBox", Translate("F0300950", "Copy Files"))),
      counts_(Make<QLabel>(this, "CountLabel")),
      size_(Make<QLabel>(this, "SizeLabel")) {
    // The path column takes the spare width. A tree's last column stretches by default, which is
    // turned off here so that the size column keeps its own width.
    list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list_->header()->setStretchLastSection(false);
    // Before the import buttons, since it names all the standard buttons afresh.
    AddHelpButton(*this, SelectionHelpTopic);
    LayOutImport(*this, list_, copy_, {counts_, size_});
    connect(list_, &QTreeWidget::itemSelectionChanged, this, &TSelectElevationFilesDlg::ShowCounts);
    resize(560, 360);
}

void TSelectElevationFilesDlg::Fill(const std::vector<TFoundFile>& files) {
    list_->clear();
    for (const TFoundFile& file : files) {
        // Kilobytes, rounded up, with thousands separators.
        const QString kilobytes = QLocale().toString(Kilobytes(file.Size)) + " K";
        auto* row = new QTreeWidgetItem(list_, {QDir::toNativeSeparators(file.Path), kilobytes});
        // The shown texts have native separators and rounded sizes, so the path as found and the
        // exact bytes are kept under UserRole for the getters. A file of 1536000 bytes shows 1,500
        // K in an English locale and still counts as 1536000.
        row->setData(0, Qt::UserRole, file.Path);
        row->setData(1, Qt::UserRole, file.Size);
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
    // New rows change the total without a change of selection, so the labels are refreshed here
    // and not left to the signal.
    ShowCounts();
}

void TSelectElevationFilesDlg::Search(const QString& folder, GridSearch kind) {
    // Named, so that it lives until the function ends and spans both the search and the filling;
    // an unnamed temporary would be gone after this line.
    const THourglass hourglass;
    Fill(SearchGridFiles(folder, kind));
}

void TSelectElevationFilesDlg::SearchDem(const QString& folder) {
    const THourglass hourglass;
    Fill(SearchDemFiles(folder));
}

int TSelectElevationFilesDlg::RowCount() const {
    return list_->topLevelItemCount();
}

QStringList TSelectElevationFilesDlg::SelectedFiles() const {
    QStringList paths;
    // Goes through the rows by position because selectedItems() promises no order, and the paths
    // are to come in list order.
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        if (list_->topLevelItem(i)->isSelected()) paths << list_->topLevelItem(i)->data(0, Qt::UserRole).toString();
    }
    return paths;
}

qint64 TSelectElevationFilesDlg::SelectedKilobytes() const {
    // Sums the rounded sizes, so the total agrees with the rows: two files of 1 byte give 2 here,
    // while SelectedBytes() gives 2 bytes.
    qint64 kilobytes = 0;
    for (const QTreeWidgetItem* row : list_->selectedItems())
        kilobytes += Kilobytes(row->data(1, Qt::UserRole).toLongLong());
    return kilobytes;
}

qint64 TSelectElevationFilesDlg::SelectedBytes() const {
    qint64 bytes = 0;
    for (const QTreeWidgetItem* row : list_->selectedItems()) bytes += row->data(1, Qt::UserRole).toLongLong();
    return bytes;
}

bool TSelectElevationFilesDlg::CopyFiles() const {
    return copy_->isChecked();
}

void TSelectElevationFilesDlg::ShowCounts() {
    const int selected = static_cast<int>(list_->selectedItems().size());
    counts_->setText(ElevationFileCountText(selected, RowCount()));
    // The number is formatted by the locale first and then put in place of "%.0n" as text. With
    // nothing selected the label is empty and does not show a size of 0.
    size_->setText(selected ? Translate("F0301070", "Size of selected files: %.0n K")
                                  .replace("%.0n", QLocale().toString(SelectedKilobytes()))
                            : QString());
}

void TSelectElevationFilesDlg::Apply() {
    // A selection passes without a question. Otherwise Retry throws, while Cancel returns
    // normally, so SelectedFiles() can be empty after Apply() has passed.
    if (!list_->selectedItems().isEmpty()) return;
    if (ShowMessageBox(Translate("F0300920", "No Files Selected."), MessageKind::Warning,
                       QMessageBox::Retry | QMessageBox::Cancel) == QMessageBox::Retry) {
        throw ECancelled();
    }
}

// DTED cells.

TSearchDtedFilesDlg::TSearchDtedFilesDlg(QWidget* parent)
    : TDialog(parent, "SearchDTEDFilesForm", QStringLiteral("Search For DTED Files")),
      list_(MakeList(
          this, "DtedFilesListView",
          {Translate("F0300960", "Directory"), Translate("F0300970", "Root"), Translate("F0300980", "File Name"),
           Translate("F0300990", "File Size"), Translate("F0301000", "NW"), Translate("F0301010", "SE"),
           Translate("F0301020", "Vert. Datum"), Translate("F0301030", "Horz. Datum")})),
      copy_(Make<QCheckBox>(this, "CopyCheckBox", Translate("F0300950", "Copy Files"))),
      counts_(Make<QLabel>(this, "CountLabel")),
      groupCount_(Make<QLabel>(this, "GroupLabel")),
      coverage_(Make<QLabel>(this, "CoverageLabel")) {
    LayOutImport(*this, list_, copy_, {counts_, groupCount_, coverage_});
    connect(list_, &QTreeWidget::itemSelectionChanged, this, &TSearchDtedFilesDlg::SelectionChanged);
    resize(760, 360);
}

void TSearchDtedFilesDlg::Search(const QString& folder) {
    const THourglass hourglass;
    // The rows go before cells_ is replaced: clearing a list with a selection can run
    // SelectionChanged(), which must still find a cell for each row.
    list_->clear();
    cells_ = SearchDtedFiles(folder);
    refused_.clear();
    for (const TDtedCell& cell : cells_) {
        if (!cell.Damage.isEmpty()) refused_ << FileNameOf(cell.Path) + ": " + cell.Damage;
    }
    // Damaged cells go before the rows are made, because row i must stand for cells_[i]. With the
    // second of four cells damaged, rows 0, 1 and 2 show the first, third and fourth.
    std::erase_if(cells_, [](const TDtedCell& cell) { return !cell.Damage.isEmpty(); });
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        const TDtedCell& cell = cells_[i];
        auto* row = new QTreeWidgetItem(
            list_, {QDir::toNativeSeparators(FolderOf(cell.Path)), QDir::toNativeSeparators(cell.Root),
                    FileNameOf(cell.Path), QString::number(cell.Size), cell.NorthWestText, cell.SouthEastText,
                    cell.VerticalDatum, cell.HorizontalDatum});
        row->setData(0, Qt::UserRole, static_cast<qulonglong>(i));
    }
    // Brings groups_ and the labels in line with the new list, so that no groups of an earlier
    // search remain.
    SelectionChanged();
}

int TSearchDtedFilesDlg::RowCount() const {
    return list_->topLevelItemCount();
}

bool TSearchDtedFilesDlg::CopyFiles() const {
    return copy_->isChecked();
}

void TSearchDtedFilesDlg::SelectionChanged() {
    std::vector<TDtedCell> chosen;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        // The row's position is the index into cells_, so the list must stay in the order in which
        // it was filled: sorting or removing rows alone would choose the wrong cells.
        if (list_->topLevelItem(i)->isSelected()) chosen.push_back(cells_[i]);
    }
    // The groups are built anew from the whole selection at each change, which also replaces what
    // a reference from Groups() shows.
    groups_ = BuildDtedGroups(chosen);
    counts_->setText(ElevationFileCountText(static_cast<int>(chosen.size()), RowCount()));
    groupCount_->setText(
        chosen.empty() ? QString()
                       : Translate("F0300900", "%d Groups Selected").replace("%d", QString::number(groups_.size())));
    // Six decimals, so a coverage of 12.5 shows as 12.500000. An empty selection leaves the label
    // blank.
    coverage_->setText(chosen.empty() ? QString()
                                      : QString::number(CoveragePercent(groups_), 'f', 6) + ' ' +
                                            Translate("F0300910", "Percent Coverage"));
}

void TSearchDtedFilesDlg::Apply() {
    // Tests the groups that SelectionChanged() last built, not the list itself. Here too Cancel
    // returns normally, with Groups() empty.
    if (!groups_.empty()) return;
    if (ShowMessageBox(Translate("F0300920", "No Files Selected."), MessageKind::Warning,
                       QMessageBox::Retry | QMessageBox::Cancel) == QMessageBox::Retry) {
        throw ECancelled();
    }
}

// Questions.

ReplaceAnswer AskReplace(QWidget* parent, const QString& fileName, const TText& where) {
    TDialog dialog(parent, "ElevReplaceDialog", QStringLiteral("Replace"), QDialogButtonBox::NoButton);
    auto* label =
        Make<QLabel>(&dialog, "ReplaceLabel",
                     Translate(where).replace("%s", fileName) + "\n" + Translate("F0301110", "Replace file?"));
    dialog.Body()->addWidget(label);
    // Stands until one of the four answer buttons is pressed.
    ReplaceAnswer answer = ReplaceAnswer::Cancel;
    // The buttons write to the local answer by reference, which holds because the dialog ends
    // within this function. They have the action role, for which the button box sends neither
    // accepted() nor rejected(), so the handler must end the dialog itself.
    const auto add = [&](const char* name, const TText& caption, ReplaceAnswer given) {
        QPushButton* button = MakeButton(&dialog, name, Translate(caption), [&dialog, &answer, given] {
            answer = given;
            // No and No to All end as accepted too, since the answer is passed on only when
            // Execute() returns true.
            dialog.done(QDialog::Accepted);
        });
        dialog.Buttons()->addButton(button, QDialogButtonBox::ActionRole);
        return button;
    };
    add("YesBtn", TText{"F0301120", "Yes"}, ReplaceAnswer::Yes);
    add("YesToAllBtn", TText{"F0301130", "Yes To All"}, ReplaceAnswer::YesToAll)->setDefault(true);
    add("NoBtn", TText{"F0301140", "No"}, ReplaceAnswer::No);
    add("NoToAllBtn", TText{"F0301150", "No to All"}, ReplaceAnswer::NoToAll);
    QPushButton* cancel = dialog.Buttons()->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName("CancelBtn");
    cancel->setText(Translate("F0301160", "Cancel"));
    return dialog.Execute() ? answer : ReplaceAnswer::Cancel;
}

bool AskCopyFiles(QWidget* parent, bool& askAgain) {
    TDialog dialog(parent, "CopyFilesDlg", Translate("F0301170", "Copy Elevation Files?"),
                   QDialogButtonBox::Yes | QDialogButtonBox::No);
    dialog.Body()->addWidget(
        Make<QLabel>(&dialog, "CopyQuestion",
                     Translate("F0301180", "You did not choose to copy the elevation files.") + "\n" +
                         Translate("F0301190", "They will not be available without the source media.") + "\n" +
                         Translate("F0301200", "Would you like to Copy the elevation files to the hard disk?")));
    auto* notAgain = Make<QCheckBox>(&dialog, "AskAgainCheckBox", Translate("F0301210", "Do not ask me again."));
    dialog.Body()->addWidget(notAgain);
    QPushButton* yes = dialog.Buttons()->button(QDialogButtonBox::Yes);
    yes->setObjectName("OKButton");
    yes->setText(Translate("F0301120", "Yes"));
    QPushButton* no = dialog.Buttons()->button(QDialogButtonBox::No);
    no->setObjectName("CancelButton");
    no->setText(Translate("F0301140", "No"));
    // The button box sends rejected() for its No button, and this turns it into the end of the
    // dialog.
    QObject::connect(dialog.Buttons(), &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    const bool copy = dialog.Execute();
    // Read whichever way the dialog ended, so the tick counts with No as well. The flag is only
    // ever cleared here, and without the tick it keeps its value.
    if (notAgain->isChecked()) askAgain = false;
    return copy;
}

// Progress.

TImportDlg::TImportDlg(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      file_(Make<QLabel>(this, "ImportFileLabel")),
      progress_(Make<QProgressBar>(this, "ProgressBar")) {
    setObjectName("ImportDlg");
    setWindowTitle(Translate("F0301220", "Import"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(file_);
    layout->addWidget(progress_);
    // Cancel neither closes the window nor stops anything itself. It sets the flag before the
    // signal, so that a receiver already sees Cancelled() as true. The flag is not reset, so a
    // window serves one import.
    QPushButton* cancel = MakeButton(this, "CancelButton", Translate("F0301160", "Cancel"), [this] {
        cancelled_ = true;
        emit CancelPressed();
    });
    layout->addWidget(cancel, 0, Qt::AlignRight);
    progress_->setRange(0, 100);
    resize(360, 0);
}

void TImportDlg::SetMax(int value) {
    // At least 1, because a progress bar with a range from 0 to 0 shows a busy animation in place
    // of a position.
    progress_->setMaximum(std::max(value, 1));
}

void TImportDlg::SetPosition(int value) {
    progress_->setValue(value);
    // Draws the window and delivers clicks while the caller's loop holds the thread. Other
    // handlers can run here too, and Cancelled() may have changed when the call returns.
    QApplication::processEvents();
}

void TImportDlg::SetFile(const QString& name) {
    file_->setText(name);
    QApplication::processEvents();
}
