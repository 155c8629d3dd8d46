/*
 * Lets the user pick a datum from two lists, groups on the left and the datums of the current
 * group on the right, or from a search dialog on top. List rows serve as indices into the
 * registry, so the lists must keep its order. A search result is not returned directly: Select
 * shows it in the two lists, and Apply reads the choice from there.
 */
#include "geodesy/ui/datum_dialog.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "core/translate.h"
#include "core/ui/message_box.h"
#include "geodesy/ui/name_list.h"

namespace {

class TSearchDatumDlg : public TDialog {
public:
    TSearchDatumDlg(QWidget* parent, const TDatumRegistry& registry)
        : TDialog(parent, "SearchDatumDlg", Translate("F0304100", "Search Map Datum")), registry_(registry) {
        auto* text = Make<QLineEdit>(this, "SearchEdit");
        AddForm(Translate("F0304110", "Search"))->addRow(text);
        list_ = MakeNameList(this, "ResultList", Translate("F0304120", "Name"));
        Body()->addWidget(list_, 1);
        connect(text, &QLineEdit::textChanged, this, &TSearchDatumDlg::ShowMatches);
        connect(list_, &QTreeWidget::itemDoubleClicked, this, &TDialog::accept);
        text->setFocus();
        resize(420, 440);
    }

    // Null while nothing is selected, as after each change of the search text, which refills the
    // list.
    const TDatum* Found() const {
        const auto rows = SelectedRows(*list_);
        return rows.empty() ? nullptr : matches_[rows.front()];
    }

protected:
    void Apply() override {
        if (Found()) return;
        const auto answer = ShowMessageBox(Translate("F0304130", "No Datum Selected."), MessageKind::Warning,
                                           QMessageBox::Retry | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel) reject();
        // Thrown after either answer, so Apply returns normally only when Found is not null.
        // TDatumDlg::Search relies on that.
        throw ECancelled();
    }

private:
    void ShowMatches(const QString& text) {
        matches_ = registry_.Search(text);
        QStringList names;
        for (const TDatum* datum : matches_) names << datum->GetName();
        SetNames(*list_, names);
    }

    const TDatumRegistry& registry_;
    // Row n of list_ shows matches_[n]; ShowMatches replaces both together.
    std::vector<const TDatum*> matches_;
    QTreeWidget* list_;
};

// Indices into the registry's groups and into one group's datums, which are also the rows of the
// two lists.
struct TPlace {
    int Group;
    int Row;
};

// Compares addresses, not names, so a copy of a registry datum gives nothing, as does null.
std::optional<TPlace> PlaceOf(const TDatumRegistry& registry, const TDatum* datum) {
    for (int group = 0; group < std::ssize(registry.Groups()); ++group) {
        const auto& datums = registry.Groups()[group].Datums;
        for (int row = 0; row < std::ssize(datums); ++row) {
            if (&datums[row] == datum) return TPlace{group, row};
        }
    }
    return std::nullopt;
}

}  // namespace

TDatumDlg::TDatumDlg(QWidget* parent, const TDatumRegistry& registry)
    : TDialog(parent, "DatumDlg", Translate("G09740", "Search Map Datum")),
      registry_(registry),
      groups_(MakeNameList(this, "GroupTree", {})),
      datums_(MakeNameList(this, "DatumList", Translate("G09790", "Name"))) {
    auto* panes = new QHBoxLayout;
    Body()->addLayout(panes, 1);
    panes->addWidget(groups_, 1);
    panes->addWidget(datums_, 2);
    Buttons()->addButton(MakeButton(this, "SearchButton", Translate("G09750", "Search..."), [this] { Search(); }),
                         QDialogButtonBox::ResetRole);

    QStringList names;
    for (const TDatumGroup& group : registry_.Groups()) names << group.Name;
    SetNames(*groups_, names);
    // Connected before the first row is selected, so that this selection already fills the list of
    // datums.
    connect(groups_, &QTreeWidget::currentItemChanged, this, &TDatumDlg::ShowGroup);
    connect(datums_, &QTreeWidget::itemDoubleClicked, this, &TDialog::accept);
    SelectRow(*groups_, 0);
    resize(600, 460);
}

void TDatumDlg::showEvent(QShowEvent* event) {
    TDialog::showEvent(event);
    // Done here because SelectedDatum is set after construction. A spontaneous event, such as the
    // window being restored, must not undo what the user has selected since.
    if (SelectedDatum && !event->spontaneous()) Select(SelectedDatum);
}

void TDatumDlg::Apply() {
    const auto rows = SelectedRows(*datums_);
    if (rows.empty()) {
        QApplication::beep();
        ShowMessageBox(Translate("G09810", "No Datum Selected"), MessageKind::Warning, QMessageBox::Cancel);
        throw ECancelled();
    }
    // A selected datum implies a current group, since ShowGroup lists nothing without one. The
    // pointer goes into the registry and so outlives the dialog.
    SelectedDatum = &registry_.Groups()[groups_->currentIndex().row()].Datums[rows.front()];
}

void TDatumDlg::ShowGroup() {
    QStringList names;
    if (const int group = groups_->currentIndex().row(); group >= 0) {
        for (const TDatum& datum : registry_.Groups()[group].Datums) names << datum.GetName();
    }
    SetNames(*datums_, names);
}

// The datum must not be null, for its name is read when its address is not found. If the name is
// unknown too, the selection stays as it was.
void TDatumDlg::Select(const TDatum* datum) {
    auto place = PlaceOf(registry_, datum);
    if (!place) place = PlaceOf(registry_, registry_.FindDatum(datum->GetName()));
    if (!place) return;
    // The group comes first: changing it refills the list of datums, and a row selected earlier
    // would be lost.
    SelectRow(*groups_, place->Group);
    SelectRow(*datums_, place->Row);
    datums_->setFocus();
}

void TDatumDlg::Search() {
    TSearchDatumDlg search(this, registry_);
    if (search.Execute()) Select(search.Found());
}

const TDatum* ChooseDatum(QWidget* parent, const TDatum* current) {
    TDatumDlg dialog(parent);
    dialog.SelectedDatum = current;
    return dialog.Execute() ? dialog.SelectedDatum : nullptr;
}
