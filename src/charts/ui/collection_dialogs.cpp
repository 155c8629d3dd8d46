/*
 * Edits an ENC chart collection as a table and asks for the name of a new one. The editor works on
 * its own copies of the chart entries, where entry i belongs to row i of the list, and each change
 * must keep the two in step. A temporary engine reads the record into the copies, another one
 * takes them back to add files, and a last one stores them in the record on OK. Until then the
 * record keeps its charts, and the limit fields below the list mirror the selected rows.
 */
#include "charts/ui/collection_dialogs.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QToolBar>
#include <QTreeWidget>

#include <ranges>

#include "charts/engine/enc_record.h"
#include "charts/engine/s57.h"
#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/file_dialogs.h"
#include "core/ui/help_button.h"
#include "core/ui/icons.h"
#include "core/ui/progress_form.h"
#include "core/units/measurement_text.h"
#include "geodesy/entry/number_edits.h"
#include "platform/format.h"
#include "platform/paths.h"

namespace {

constexpr int HelpTopic = 9000;

QString LimitText(int scale) {
    return scale > 0 ? FormatScale(scale) : Translate("F0307310", "n/a");
}

}  // namespace

TS57EditDialog::TS57EditDialog(QWidget* parent, TCvnMapInfo& record)
    : TDialog(parent, "S57EditDialog", Translate("F0307300", "Edit ENC Chart Collection")), record_(record) {
    TS57 engine;
    LoadEncCollection(engine, record);
    AddToolBar();
    AddList();
    AddLimits();
    AddHelpButton(*this, HelpTopic);
    // Has to follow the Add calls: it ends in ShowSelection, which uses the limit fields and the
    // delete action, and those pointers are unset until then.
    List(engine);
    resize(900, 440);
}

void TS57EditDialog::AddToolBar() {
    auto* bar = Make<QToolBar>(this, "ToolBar");
    bar->setIconSize({18, 18});
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->addAction(MakeAction(this, "AddCharts", Translate("Enc.AddCharts", "Add Charts..."), ToolIcon("plus"),
                              [this] { AddCharts(); }));
    delete_ = MakeAction(this, "DeleteCharts", Translate("Enc.RemoveCharts", "Remove Charts"), ToolIcon("trash-2"),
                         [this] { DeleteCharts(); });
    bar->addAction(delete_);
    Body()->addWidget(bar);
}

void TS57EditDialog::AddList() {
    list_ = Make<QTreeWidget>(this, "ListView");
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setHeaderLabels({Translate("F0307320", "ENC Chart"), Translate("F0307330", "Intended Use"),
                            Translate("F0307340", "Compilation Scale"), Translate("F0307350", "Zoom Out Limit"),
                            Translate("F0307360", "Max. Scale"), Translate("F0307370", "Agency"),
                            Translate("F0307380", "Comment"), Translate("F0307390", "Path")});
    connect(list_, &QTreeWidget::itemSelectionChanged, this, &TS57EditDialog::ShowSelection);
    Body()->addWidget(list_, 1);
}

void TS57EditDialog::AddLimits() {
    limits_ = Make<QWidget>(this, "LimitsPanel");
    Body()->addWidget(limits_);
    auto* form = new QFormLayout(limits_);
    form->setContentsMargins({});
    chartName_ = Make<QLabel>(this, "ChartLabel");
    // Chart names are data, and a QLabel left to itself would render a name that looks like HTML
    // as rich text.
    chartName_->setTextFormat(Qt::PlainText);
    form->addRow(Translate("F0307400", "Chart:"), chartName_);
    // Ties one edit field to one member of TS57MapInfo through a member pointer, so both limits
    // share this code. The slot captures the edit and the pointer by value because it outlives
    // this function.
    const auto addLimit = [&](const QString& name, const QString& caption, int TS57MapInfo::*field) {
        auto* edit = Make<TCvnIntEdit>(this, name);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel("1:", this));
        row->addWidget(edit);
        row->addStretch(1);
        form->addRow(caption + ':', row);
        // textEdited reports typing but not text set by the program, so ShowSelection can fill the
        // field without writing to the charts.
        connect(edit, &QLineEdit::textEdited, this, [this, edit, field] {
            // Clamped as 64 bits first: 3000000000 becomes 2147483647 instead of wrapping. T is
            // named because the clamped value is a qint64 while the field is an int, and deduction
            // would fail.
            SetForSelected<int>(field, std::clamp<qint64>(edit->Value(), 0, std::numeric_limits<int>::max()));
        });
        return edit;
    };
    displayScale_ = addLimit("DisplayScaleEdit", Translate("F0307350", "Zoom Out Limit"), &TS57MapInfo::DisplayScale);
    maxScale_ = addLimit("MaxScaleEdit", Translate("F0307360", "Max. Scale"), &TS57MapInfo::MaxScale);
    alwaysDisplay_ = Make<QCheckBox>(this, "AlwaysDisplayCheckBox", Translate("Enc.AlwaysDisplay", "Always Display"));
    form->addRow(QString(), alwaysDisplay_);
    connect(alwaysDisplay_, &QCheckBox::clicked, this, [this](bool checked) {
        // A mixed selection leaves the box in its third state. The first click turns that into
        // checked, for all selected charts; ending tristate here keeps later clicks from bringing
        // the partial state back.
        alwaysDisplay_->setTristate(false);
        SetForSelected(&TS57MapInfo::AlwaysDisplay, checked);
    });
}

void TS57EditDialog::List(const TS57& engine) {
    list_->clear();
    // Replaced only after the list is cleared, so no selected row can point into the old entries.
    charts_ = engine.Charts();
    for (int row = 0; row < std::ssize(charts_); ++row) {
        new QTreeWidgetItem(list_);
        ShowRow(row);
    }
    list_->header()->resizeSections(QHeaderView::ResizeToContents);
    // Called directly because a fresh list has no selection change to trigger it, and the limits
    // and the delete action must start out disabled.
    ShowSelection();
}

// The row must already exist in the list. The cells follow the order of the headings in AddList:
// the bare file name comes first, the full path last.
void TS57EditDialog::ShowRow(int row) {
    const TS57MapInfo& chart = charts_[row];
    const QStringList cells{FileNameOf(chart.FileName),
                            chart.IntendedUse,
                            chart.CompilationScaleText,
                            LimitText(chart.DisplayScale),
                            LimitText(chart.MaxScale),
                            chart.Agency,
                            chart.Comment,
                            chart.FileName};
    for (int column = 0; column < cells.size(); ++column) list_->topLevelItem(row)->setText(column, cells[column]);
}

std::vector<int> TS57EditDialog::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : list_->selectionModel()->selectedRows()) rows.push_back(index.row());
    // The selection model promises no row order. Callers rely on ascending rows: front() is the
    // topmost chart, and DeleteCharts walks them backwards.
    std::ranges::sort(rows);
    return rows;
}

void TS57EditDialog::ShowSelection() {
    const std::vector<int> rows = SelectedRows();
    const TS57MapInfo first = rows.empty() ? TS57MapInfo() : charts_[rows.front()];
    // True for an empty selection as well, so the fields then show the defaults of TS57MapInfo.
    const auto agree = [&](auto field) {
        return std::ranges::all_of(rows, [&](int row) { return charts_[row].*field == first.*field; });
    };
    chartName_->setText(rows.size() == 1 ? first.ChartName : QString());
    // Charts that differ show 0: limits of 50000 and 100000 give 0, two of 50000 give 50000. The
    // charts themselves keep their values until the user types.
    displayScale_->SetValue(agree(&TS57MapInfo::DisplayScale) ? std::max(first.DisplayScale, 0) : 0);
    maxScale_->SetValue(agree(&TS57MapInfo::MaxScale) ? std::max(first.MaxScale, 0) : 0);
    alwaysDisplay_->setTristate(false);
    alwaysDisplay_->setCheckState(!agree(&TS57MapInfo::AlwaysDisplay) ? Qt::PartiallyChecked
                                  : first.AlwaysDisplay               ? Qt::Checked
                                                                      : Qt::Unchecked);
    limits_->setEnabled(!rows.empty());
    delete_->setEnabled(!rows.empty());
}

template <class T>
void TS57EditDialog::SetForSelected(T TS57MapInfo::*field, T value) {
    for (const int row : SelectedRows()) {
        charts_[row].*field = value;
        ShowRow(row);
        modified_ = true;
    }
}

// Both callers pass a new engine, which then holds just what the list shows, unsaved edits
// included.
void TS57EditDialog::Collect(TS57& engine) const {
    engine.BeginUpdate();
    for (const TS57MapInfo& chart : charts_) engine.AddChartInfo(chart.SaveToString());
    engine.EndUpdate();
}

void TS57EditDialog::AddCharts() {
    const std::vector<int> rows = SelectedRows();
    const QStringList files =
        ChooseFilesToOpen(this, {Translate("Enc.ImportCharts", "Import S57 Charts"),
                                 {Translate("Enc.ChartFiles", "S57 Chart Files") + " (*.000)"},
                                 FolderOf(rows.empty() ? record_.FileName : charts_[rows.front()].FileName)});
    if (files.isEmpty()) return;
    const THourglass hourglass;
    TProgressForm progress(this);
    progress.SetMax(files.size());
    progress.show();
    TS57 engine;
    Collect(engine);
    // Files go into the temporary engine, and the list is rebuilt only after the last one. If the
    // third of five files fails, the exception leaves the list as it was, without the first two.
    for (const QString& file : files) {
        progress.SetMessage(FileNameOf(file));
        if (!engine.AddChartFile(file, false)) {
            throw ECorvane(Format(Translate("Enc.NoChart", "%s holds no chart that can be shown."), file));
        }
        progress.StepIt();
    }
    List(engine);
    modified_ = true;
}

void TS57EditDialog::DeleteCharts() {
    const std::vector<int> rows = SelectedRows();
    // Done before any row goes, while rows and entries still match. Otherwise removing a selected
    // or current item could change the selection and run ShowSelection with rows that no longer
    // fit charts_.
    list_->setCurrentItem(nullptr);
    list_->clearSelection();
    // From the bottom up, so the remaining row numbers stay valid: with rows 1 and 3, removing 1
    // first would move row 3 to 2.
    for (const int row : std::views::reverse(rows)) {
        delete list_->takeTopLevelItem(row);
        charts_.erase(charts_.begin() + row);
        modified_ = true;
    }
}

void TS57EditDialog::Apply() {
    // A cell opened from its file has no collection yet: OK makes one of it, as the list shows it.
    if (!modified_ && record_.IsEncCellMap()) return;
    // Checked before anything is stored, so an emptied list leaves the record unchanged.
    if (charts_.empty()) throw ECorvane(Translate("Enc.EmptyCollection", "A collection needs at least one chart."));
    TS57 engine;
    Collect(engine);
    StoreEncCollection(engine, record_);
}

TS57NameDialog::TS57NameDialog(QWidget* parent, const QString& name)
    : TDialog(parent, "S57NameDialog", Translate("F0307500", "Chart Collection Name")),
      name_(name),
      edit_(Make<QLineEdit>(this, "NameEdit", name)) {
    Body()->addWidget(Make<QLabel>(this, "Explanation",
                                   Translate("F0307510",
                                             "Please enter a name for the new chart collection.\nThis name will be "
                                             "used to save the collection in the map library.")));
    AddForm()->addRow(Translate("F0307520", "New ENC Collection Name"), edit_);
}

// Takes the text as typed, without trimming, so an emptied field gives an empty name.
void TS57NameDialog::Apply() {
    name_ = edit_->text();
}
