/*
 * Builds the dialogs in which a user picks and orders the columns of a text export, a text import
 * or a printed table. A shared base fills one list from a catalogue and collects choices in the
 * other, while the derived dialogs add their own options to the form below. On acceptance the
 * `Apply` chain copies the widgets' state into `layout_`, base part first, and asks follow-up
 * questions whose cancelling throws `ECancelled`. Callers read the result through `Layout()`,
 * except in the print dialog, which also renders the tables itself and may do so several times
 * after one OK. The datum and the print font are remembered between uses.
 */
#include "libraries/formats/ui/field_dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPrintDialog>
#include <QPushButton>
#include <QToolButton>

#include "core/ui/file_dialogs.h"
#include "core/ui/help_button.h"
#include "core/ui/icons.h"
#include "geodesy/ui/datum_dialog.h"
#include "geodesy/ui/select_user_grid_dialog.h"
#include "geodesy/ui/utm_zone_dialog.h"
#include "libraries/formats/text/text_writer.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/settings.h"

namespace {

/// Empty for WGS84.
const TSetting<QString> RememberedDatum{"Export", "Datum", {}};
// Holds the text of `QFont::toString`; while it is empty the print dialog keeps its default font.
const TSetting<QString> PrintFont{"Export", "PrintFont", {}};

constexpr int ImportHelp = 850;
/// Print and export name the datum on their button; the import dialog keeps the short "Change...".
constexpr TText ChangeDatum{"Fields.ChangeDatum", "Change Datum"};

struct TKindTexts {
    TText ExportTitle;
    int ExportHelp;
    TText PrintTitle;
    int PrintHelp;
};

// Any kind other than waypoints and routes gets the track texts.
TKindTexts TextsOf(DataKind kind) {
    if (kind == DataKind::Waypoints)
        return {TText{"G02260", "Export Waypoints"}, 537, TText{"G02380", "Print Waypoints"}, 535};
    if (kind == DataKind::Routes)
        return {TText{"G01910", "Export Route"}, 922, TText{"G01930", "Print Route Points"}, 925};
    return {TText{"G05220", "Export Track"}, 840, TText{"G05230", "Print Track Points"}, 835};
}

}  // namespace

QString ExportTitleOf(DataKind kind) {
    return Translate(TextsOf(kind).ExportTitle);
}

TFieldsDialog::TFieldsDialog(QWidget* parent, const QString& objectName, const QString& title, TFieldList catalogue,
                             int helpContext, const QString& changeDatum)
    : TDialog(parent, objectName, title),
      catalogue_(std::move(catalogue)),
      available_(Make<QListWidget>(this, "FieldsListBox")),
      chosen_(Make<QListWidget>(this, "SelectListBox")),
      datumLabel_(Make<QLabel>(this, "DatumLabel")) {
    // Rows stand in catalogue order, because `AddSelected` uses a row number as an index into
    // `catalogue_`. Sorting this list would pick the wrong fields.
    for (const TField& field : catalogue_) available_->addItem(field.Title);
    auto* lists = new QGridLayout;
    Body()->addLayout(lists, 1);
    lists->addWidget(Make<QLabel>(this, "AvailableLabel", Translate("Fields.Available", "Available fields")), 0, 0);
    lists->addWidget(Make<QLabel>(this, "ChosenLabel", Translate("Fields.Chosen", "Chosen fields, in order")), 0, 2);
    lists->addWidget(available_, 1, 0);
    // Fills `tools_`, so it has to come before the use of `tools_[1]` below and before the first
    // `UpdateButtons`.
    lists->addLayout(MakeTools(), 1, 1);
    lists->addWidget(chosen_, 1, 2);
    for (QListWidget* list : {available_, chosen_}) {
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setMinimumHeight(fontMetrics().height() * 16);
        connect(list, &QListWidget::itemSelectionChanged, this, &TFieldsDialog::UpdateButtons);
    }
    connect(available_, &QListWidget::itemDoubleClicked, this, &TFieldsDialog::AddSelected);
    // `tools_[1]` is the remove action. It deletes the item that was double-clicked, so the
    // connection is queued: the list finishes delivering its signal before the item goes.
    connect(chosen_, &QListWidget::itemDoubleClicked, tools_[1].first, &QAction::trigger, Qt::QueuedConnection);

    options_ = AddForm();
    auto* datumRow = new QHBoxLayout;
    options_->addRow(Translate("G06340", "Datum:"), datumRow);
    datumRow->addWidget(datumLabel_, 1);
    datumRow->addWidget(MakeButton(this, "DatumButton", changeDatum, [this] {
        if (const TDatum* datum = ChooseDatum(this, &layout_.Datum)) ShowDatum(datum);
    }));
    // An empty remembered name gives a null pointer, which `ShowDatum` turns into the default
    // datum.
    ShowDatum(RememberedDatum.Get().isEmpty() ? nullptr : DatumRegistry().FindDatum(RememberedDatum.Get()));
    AddHelpButton(*this, helpContext);
    // Nothing is chosen yet, so this starts the dialog with OK disabled.
    UpdateButtons();
}

// The order of the `add` calls matters: the first tool is tied to the available list, the later
// ones to the chosen list, and the constructor finds the remove action by its index.
QLayout* TFieldsDialog::MakeTools() {
    auto* column = new QVBoxLayout;
    const auto add = [&](const char* name, const QString& hint, const QIcon& icon, std::function<void()> run) {
        // `run` is captured by copy because the action outlives this function. The update
        // afterwards is needed since removing items changes the count on which OK depends.
        QAction* action = MakeAction(this, name, hint, icon, [this, run] {
            run();
            UpdateButtons();
        });
        auto* button = Make<QToolButton>(this, QString(name) + "Tool");
        button->setDefaultAction(action);
        column->addWidget(button);
        tools_.emplace_back(action, tools_.empty() ? available_ : chosen_);
    };
    using enum Direction;
    add("CopyButton", Translate("G07130", "Add to list"), ToolIcon("arrow-right"), [this] { AddSelected(); });
    // Deleting a `QListWidgetItem` also takes it out of its list.
    add("TrashButton", Translate("G07140", "Remove from list"), ToolIcon("arrow-left"),
        [this] { qDeleteAll(chosen_->selectedItems()); });
    column->addStretch();
    add("MoveTopButton", Translate("G07180", "Move selection to start"), ToolIcon("chevrons-up"),
        [this] { MoveSelected(Up, true); });
    add("MoveUpButton", Translate("G07170", "Move selection up"), ToolIcon("chevron-up"),
        [this] { MoveSelected(Up, false); });
    add("MoveDownButton", Translate("G07160", "Move selection down"), ToolIcon("chevron-down"),
        [this] { MoveSelected(Down, false); });
    add("MoveBottomButton", Translate("G07150", "Move selection to end"), ToolIcon("chevrons-down"),
        [this] { MoveSelected(Down, true); });
    return column;
}

// Appends the selected fields in catalogue order, whatever the order of the clicks. They stay in
// the available list, so a field can be chosen twice.
void TFieldsDialog::AddSelected() {
    for (int row = 0; row < available_->count(); ++row) {
        if (!available_->item(row)->isSelected()) continue;
        chosen_->addItem(catalogue_[row].Title);
        // The catalogue row travels with the item, so `Apply` still finds the field after the list
        // has been reordered.
        chosen_->item(chosen_->count() - 1)->setData(Qt::UserRole, row);
    }
    available_->clearSelection();
    UpdateButtons();
}

// One pass moves the selected items one place. With C and D selected in A B C D, a pass up gives A
// C D B and a second C D A B; further passes change nothing, as D does not overtake the selected
// C. `count` passes are enough to reach the end from any row.
void TFieldsDialog::MoveSelected(Direction direction, bool allTheWay) {
    const QList<QListWidgetItem*> selected = chosen_->selectedItems();
    const int count = chosen_->count();
    for (int pass = allTheWay ? count : 1; pass > 0; --pass) {
        for (int step = 1; step < count; ++step) {
            // The scan starts at the end towards which items move, so a selected neighbour has
            // already made way. Scanned the other way, D would be blocked by C and the block would
            // split.
            const int row = direction == Direction::Up ? step : count - 1 - step;
            const int target = direction == Direction::Up ? row - 1 : row + 1;
            if (selected.contains(chosen_->item(row)) && !selected.contains(chosen_->item(target))) {
                // Taking the item out shifts later rows up by one. Moving row 1 down, the old row
                // 2 becomes row 1 and the insertion at 2 lands below it.
                chosen_->insertItem(target, chosen_->takeItem(row));
            }
        }
    }
    // An item loses its selection when taken out, so it is restored from the pointers gathered at
    // the start.
    for (int row = 0; row < count; ++row) chosen_->item(row)->setSelected(selected.contains(chosen_->item(row)));
}

void TFieldsDialog::ShowDatum(const TDatum* datum) {
    layout_.Datum = datum ? *datum : DefaultDatum();
    datumLabel_->setText(layout_.Datum.GetName());
}

void TFieldsDialog::UpdateButtons() {
    for (const auto& [action, list] : tools_) action->setEnabled(list->selectionModel()->hasSelection());
    // A layout without fields would write empty records, read nothing or print empty rows, and look like success.
    Buttons()->button(QDialogButtonBox::Ok)->setEnabled(chosen_->count() > 0);
}

// Rebuilds the fields from the chosen list, so a repeated call does not append them twice. The
// datum is remembered last, and cancelling the grid question leaves the old setting.
void TFieldsDialog::Apply() {
    layout_.Fields.clear();
    for (int row = 0; row < chosen_->count(); ++row)
        layout_.Fields.push_back(catalogue_[chosen_->item(row)->data(Qt::UserRole).toInt()]);
    if (std::ranges::any_of(layout_.Fields, &TField::IsUserGrid)) {
        TCvnSelectUserGridDialog chooser(this);
        chooser.SetsDefault = false;
        chooser.ChosenGrid = layout_.UserGrid;
        if (!chooser.Execute()) throw ECancelled();
        layout_.UserGrid = chooser.ChosenGrid;
    }
    // Stores `Name`, by which the constructor looks the datum up, and an empty string for the
    // default datum.
    RememberedDatum.Set(layout_.Datum == DefaultDatum() ? QString() : layout_.Datum.Name);
}

TExportFieldsDialog::TExportFieldsDialog(QWidget* parent, DataKind kind)
    : TFieldsDialog(parent, "ExportFieldsDialog", ExportTitleOf(kind), FieldCatalogueOf(kind).Export,
                    TextsOf(kind).ExportHelp, Translate(ChangeDatum)),
      descriptions_(Make<QCheckBox>(this, "CommentsCheckBox",
                                    Translate("Fields.Descriptions", "Include Field Descriptions in Export File"))) {
    descriptions_->setChecked(true);
    options_->addRow(descriptions_);
}

void TExportFieldsDialog::Apply() {
    TFieldsDialog::Apply();
    layout_.IncludeDescriptions = descriptions_->isChecked();
}

TImportFieldsDialog::TImportFieldsDialog(QWidget* parent, DataKind kind)
    : TFieldsDialog(parent, "ImportFieldsDialog", Translate("G07280", "Import Fields"), FieldCatalogueOf(kind).Import,
                    ImportHelp, Translate("G06360", "Change...")),
      delimiter_(Make<QComboBox>(this, "DelimiterComboBox")) {
    // The delimiter travels as item data, which `Apply` reads; the captions are just for display.
    delimiter_->addItem("[COMMA]", QChar(','));
    delimiter_->addItem("[SPACE]", QChar(' '));
    delimiter_->addItem("[TAB]", QChar('\t'));
    options_->addRow(Translate("G07290", "Field Delimiter:"), delimiter_);
}

void TImportFieldsDialog::Apply() {
    TFieldsDialog::Apply();
    layout_.Separator = delimiter_->currentData().toChar();
    // Easting or northing without a zone column leads to the question; with a zone column, or with
    // neither coordinate, the default zone is left alone. The base call must come first, as it
    // fills the fields tested here.
    if (layout_.Has(Field::UtmZone) || !(layout_.Has(Field::UtmEasting) || layout_.Has(Field::UtmNorthing))) return;
    TUTMZoneDlg zone(this);
    if (!zone.Execute()) throw ECancelled();
    layout_.DefaultZone = zone.Zone;
    layout_.DefaultSouth = zone.South;
}

TPrintFieldsDialog::TPrintFieldsDialog(QWidget* parent, DataKind kind, const QString& title)
    : TFieldsDialog(parent, "PrintFieldsDialog", title.isEmpty() ? Translate(TextsOf(kind).PrintTitle) : title,
                    FieldCatalogueOf(kind).Print, TextsOf(kind).PrintHelp, Translate(ChangeDatum)),
      shadeRows_(Make<QCheckBox>(this, "HighlightRowsCheckBox", Translate("G07110", "Shade rows."))) {
    if (!PrintFont.Get().isEmpty()) font_.fromString(PrintFont.Get());
    auto* row = new QHBoxLayout;
    options_->addRow(row);
    row->addWidget(shadeRows_, 1);
    // `getFont` returns the font it was given when the user cancels, so `font_` then stays as it
    // was.
    row->addWidget(MakeButton(this, "FontButton", Translate("G04120", "Font ..."),
                              [this] { font_ = QFontDialog::getFont(nullptr, font_, this); }));
    row->addWidget(MakeButton(this, "SetupButton", Translate("Fields.Setup", "Setup..."), [this] { SetUpPrinter(); }));
}

// The dialog writes its settings into `printer_`. `Apply` needs the result, while the Setup button
// ignores it.
bool TPrintFieldsDialog::SetUpPrinter() {
    QPrintDialog dialog(&printer_, this);
    dialog.setObjectName("PrinterDialog");
    return dialog.exec() == Accepted;
}

void TPrintFieldsDialog::Apply() {
    TFieldsDialog::Apply();
    if (printer_.printerName().isEmpty() && printer_.outputFileName().isEmpty() && !SetUpPrinter()) throw ECancelled();
    // Kept apart because `Print` changes the printer's output file, and later names are built from
    // the first one.
    firstFile_ = printer_.outputFileName();
    PrintFont.Set(font_.toString());
}

// `printed_` counts calls, including those whose selection turns out empty. Printing to
// `points.pdf`, the second call writes `points (2).pdf` and the third `points (3).pdf`; without an
// output file the name is left alone.
void TPrintFieldsDialog::Print(const QString& title, const std::function<TDataSelection()>& selection) {
    if (++printed_ > 1 && !firstFile_.isEmpty()) {
        const QString file =
            FormatInvariant("%s (%d)%s", ChangeExtension(firstFile_, {}), printed_, ExtensionOf(firstFile_));
        if (!ConfirmReplacingFile(file)) throw ECancelled();
        printer_.setOutputFileName(file);
    }
    const TDataSelection printed = selection();
    if (printed.IsEmpty()) return;
    QFont heading = font_;
    heading.setBold(true);
    heading.setUnderline(true);
    PrintTable(printer_, BuildPrintTable(title, printed, layout_), font_, heading, shadeRows_->isChecked());
}
