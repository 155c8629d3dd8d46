/*
 * Shows dialogs for picking maps of the library and passes maps to the external calibration
 * program. TMapSelectDlg fills its list with rows that each hold a share of their map's record,
 * and ChosenMap reads the record back from the selected row. EditMapCalibration works in rounds:
 * the suspect maps are offered, the program runs once for each one picked, and the library is
 * reloaded before the next offer. OfferManualCalibration stands apart from these rounds, as it
 * asks one question and starts the program without waiting for it.
 */
#include "maplibrary/ui/map_choice.h"

#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QTreeWidget>

#include <cmath>

#include "core/crypto/scramble.h"
#include "core/profile/program_folders.h"
#include "core/translate.h"
#include "core/ui/message_box.h"
#include "core/units/measurement_text.h"
#include "maplibrary/ui/library_panel.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/stored_text.h"

namespace {

constexpr int ScaleColumn = 1;

// A row that can be ordered by its record and not just by its texts. The list must hold rows of
// this type alone, since both the comparison and ChosenMap cast to it unchecked.
class TMapRow : public QTreeWidgetItem {
public:
    TMapRow(const TMapLibrary& library, const TCvnMapInfo& map, int scale)
        : QTreeWidgetItem({map.Name, FormatScale(scale), library.FolderOf(&map)->Path()}), Map(library.Share(&map)) {
        setIcon(0, MapStateIcon(map));
        setTextAlignment(ScaleColumn, Qt::AlignRight | Qt::AlignVCenter);
    }

    const std::shared_ptr<TCvnMapInfo> Map;

    // Maps whose file exists come first in either direction. Qt sorts a descending list by asking
    // whether the second row is less than the first, so the answer for a missing file has to turn
    // with the arrow: ascending, the existing file is the lesser one; descending, the missing one
    // is. The scale column goes by metres per pixel and not by its text: 2.0 against 4.5 rounds to
    // -3 and comes first, while 2.0 against 2.3 rounds to 0, a tie.
    bool operator<(const QTreeWidgetItem& row) const override {
        const TCvnMapInfo& other = *static_cast<const TMapRow&>(row).Map;
        const bool ascending = treeWidget()->header()->sortIndicatorOrder() == Qt::AscendingOrder;
        if (Map->FileExists() != other.FileExists()) return Map->FileExists() == ascending;
        const int column = treeWidget()->sortColumn();
        // Scales closer than half a metre per pixel count as one, so such maps keep the order they were listed in.
        if (column == ScaleColumn) return std::lround(Map->MetresPerPixel - other.MetresPerPixel) < 0;
        return text(column).compare(row.text(column), Qt::CaseInsensitive) < 0;
    }
};

QTreeWidget* AddList(TDialog& dialog, const QStringList& titles) {
    auto* list = Make<QTreeWidget>(&dialog, "ListView");
    list->setHeaderLabels(titles);
    list->setRootIsDecorated(false);
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list->setMinimumWidth(dialog.fontMetrics().averageCharWidth() * 80);
    dialog.Body()->addWidget(list, 1);
    return list;
}

/// Gives the library paths of the maps to correct, which may be none; nothing when there are no suspect maps or the
/// user declines.
std::optional<QStringList> ChooseMapsToCorrect(QWidget* parent, const TMapLibrary& library) {
    // Each folder's maps before those of its sub-folders.
    std::vector<TCvnMapInfo*> maps = library.AllItems();
    // This thins out a local vector of pointers; the library keeps its maps.
    std::erase_if(maps, [](const TCvnMapInfo* map) { return !map->HasDatumDeltaFError(); });
    if (maps.empty() || !CheckDatumDeltaF.Get()) return std::nullopt;
    TDialog dialog(parent, "SelectMapDlg", Translate("Err00100", "Map Datum Error Detected"));
    auto* message = new QLabel(
        maps.size() == 1
            ? Translate("Err00111",
                        "The datum of this map may be wrong. Select it to correct it, check its reference points in "
                        "the calibration program, and save it there. Cancel goes on without correcting it.")
            : Translate("Err00110",
                        "The datum of these maps may be wrong. Select those to correct, check their reference points "
                        "in the calibration program, and save them there. Cancel goes on without correcting them."));
    message->setWordWrap(true);
    dialog.Body()->addWidget(message);
    QTreeWidget* list = AddList(dialog, {Translate("G06200", "Map Name"), Translate("G05920", "Folder")});
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (const TCvnMapInfo* map : maps) new QTreeWidgetItem(list, {map->Name, library.FolderOf(map)->Path()});
    // All rows start out selected, so OK at once corrects every suspect map.
    list->selectAll();
    auto* never = Make<QCheckBox>(&dialog, "NeverAgainCheckBox",
                                  Translate("G04040", "Do not display this warning in the future"));
    dialog.Body()->addWidget(never);

    const bool accepted = dialog.Execute();
    // The tick counts even when the dialog is cancelled. After OK the maps picked this time are
    // still corrected, but the next round finds the setting off and ends the loop in
    // EditMapCalibration.
    if (never->isChecked()) CheckDatumDeltaF.Set(false);
    if (!accepted) return std::nullopt;
    QStringList paths;
    // In the order of the list, whatever the order in which they were picked.
    for (int index = 0; index < list->topLevelItemCount(); ++index) {
        const QTreeWidgetItem* row = list->topLevelItem(index);
        // The library path is put together from the texts shown, folder in column 1 and name in
        // column 0. A change to the columns or to how they are displayed also changes the paths
        // given to the program.
        if (row->isSelected()) paths << row->text(1) + '\\' + row->text(0);
    }
    return paths;
}

// Runs the program for one map and returns when it has ended. The wait is needed because the
// caller reloads the library afterwards, and because a QProcess that goes out of scope kills a
// program still running. Windows go on repainting meanwhile, but user input is held back.
void LaunchCalibrationProgram(const QString& program, const QString& libraryPath) {
    QProcess process;
    QEventLoop wait;
    QObject::connect(&process, &QProcess::finished, &wait, &QEventLoop::quit);
    process.start(program, {"-I", HexEncodeScrambled(EncodeStoredText(libraryPath), ScrambleKind::None)});
    if (!process.waitForStarted()) throw ECorvane(program + ": " + process.errorString());
    // The program may already have ended during waitForStarted. Its finished signal then came
    // before the loop was running, where quit has no effect, and an unconditional exec would wait
    // for ever.
    if (process.state() != QProcess::NotRunning) wait.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

TMapSelectDlg::TMapSelectDlg(QWidget* parent, const TMapLibrary& library, const std::vector<TCvnMapInfo*>& maps,
                             const std::function<int(const TCvnMapInfo&)>& scaleOf)
    : TDialog(parent, "MapSelectDlg", Translate("G07200", "Select Map")),
      list_(AddList(*this,
                    {Translate("F0200010", "Name"), Translate("F0200030", "Scale"), Translate("G05920", "Folder")})) {
    for (const TCvnMapInfo* map : maps)
        list_->addTopLevelItem(new TMapRow(library, *map, scaleOf ? scaleOf(*map) : map->Scale));
    // Sorting is switched on after the rows are in, so that they are sorted together and not
    // placed one by one as they are added.
    list_->setSortingEnabled(true);
    list_->sortByColumn(0, Qt::AscendingOrder);
    // The row that has the focus is the one chosen, so that OK takes the only map at once.
    if (QTreeWidgetItem* first = list_->topLevelItem(0)) list_->setCurrentItem(first);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, &TDialog::accept);
}

// The result shares ownership of the record, so it stays valid after the dialog and its rows are
// gone.
std::shared_ptr<TCvnMapInfo> TMapSelectDlg::ChosenMap() const {
    const auto rows = list_->selectedItems();
    return rows.isEmpty() ? nullptr : static_cast<TMapRow*>(rows.front())->Map;
}

void TMapSelectDlg::Apply() {
    if (ChosenMap()) return;
    // Retry goes back to the list; Cancel gives up the choice as the dialog's own Cancel would.
    if (ShowMessageBox(Translate("G01560", "No map selected"), MessageKind::Warning,
                       QMessageBox::Retry | QMessageBox::Cancel, 0, QMessageBox::Retry) == QMessageBox::Cancel) {
        reject();
    }
    // Reached after either answer, so that without a map this method never returns normally. After
    // Cancel the dialog has already been rejected by then.
    throw ECancelled();
}

std::optional<QString> FindCalibrationProgram() {
    const QString name = "CvnCalibrate45.EXE";
    // The name is joined on without a separator, so both folder texts have to end in one. The
    // utilities folder is searched only when the first search finds nothing.
    auto program = FindPath(GetInstallFolder() + name);
    return program ? program : FindPath(GetUtilFolder() + name);
}

void OfferManualCalibration(const QStringList& files) {
    if (files.isEmpty()) return;
    const auto program = FindCalibrationProgram();
    if (!program) return;
    QString question = Translate("G10200", "The selected map file:");
    for (const QString& file : files) question += '\n' + QDir::toNativeSeparators(file);
    question += '\n' + Translate("G10201", "contains only partial georeference and must be calibrated manually.") +
                '\n' + Translate("G10210", "Would you like to start Corvane Calibrate?");
    if (ShowMessageBox(question, MessageKind::Confirmation, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    // Started detached, so it outlives this call and nothing waits for it. The files are named
    // only in the question; the program gets no path.
    if (!QProcess::startDetached(*program, {"-O"})) {
        throw ECorvane(Format(Translate("MapLibrary.CalibrationNotStarted", "%s could not be started."), *program));
    }
}

// With three suspect maps of which two are picked and corrected, the reload leaves one, and the
// next round offers it with the wording for a single map. The reload must come between rounds,
// since the suspects are found from the library's records and not from the files the program has
// just saved. An error in starting the program leaves the loop at once, as ReportErrors covers the
// reload alone.
void EditMapCalibration(QWidget* parent, TMapLibrary& library) {
    const auto program = FindCalibrationProgram();
    if (!program) return;
    // OK with no map chosen corrects none, and so the same maps are offered again.
    for (std::optional<QStringList> paths; (paths = ChooseMapsToCorrect(parent, library));
         ReportErrors([&] { library.ReloadLibrary(); })) {
        for (const QString& path : *paths) LaunchCalibrationProgram(*program, path);
    }
}
