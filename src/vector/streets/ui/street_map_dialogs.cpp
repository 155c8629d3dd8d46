/*
 * Two street-map dialogs that carry values between their caller and the user. The options dialog
 * is one table of check boxes: a box's place in the table is also its place in Options and
 * Offered, which are copied to the boxes at each show and back in Apply. The other dialog asks for
 * a folder, looks there for the data and closes with success only once it has found some, so that
 * its caller can rely on FoundFolder after an accepted run.
 */
#include "vector/streets/ui/street_map_dialogs.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/translate.h"
#include "core/ui/help_button.h"
#include "core/ui/message_box.h"
#include "core/ui/prompts.h"

namespace {

constexpr int OptionsHelpContext = 2790;

// Group picks the column of the dialog and indexes both the titles and the layouts in the
// constructor, so it must stay within 0 to 2.
struct TOptionBox {
    const char* ObjectName;
    TText Caption;
    /// 0 map elements, 1 shading, 2 options.
    int Group;
};

// In the order of TStreetOption.
constexpr TOptionBox OptionBoxes[StreetOptionCount] = {
    {"ElementAirCheckBox", TText{"Streets.Air", "Air"}, 0},
    {"ElementCityCheckBox", TText{"Streets.City", "City"}, 0},
    {"ElementCountyCheckBox", TText{"Streets.County", "County"}, 0},
    {"ElementHighwayCheckBox", TText{"Streets.Highway", "Highway"}, 0},
    {"ElementHydroCheckBox", TText{"Streets.Hydro", "Hydro"}, 0},
    {"ElementLandmarkCheckBox", TText{"Streets.Landmark", "Landmark"}, 0},
    {"ElementStateCheckBox", TText{"Streets.State", "State"}, 0},
    {"ShadeCountyCheckBox", TText{"Streets.County", "County"}, 1},
    {"ShadeMCDCheckBox", TText{"Streets.Mcd", "MCD"}, 1},
    {"ShadePlaceCheckBox", TText{"Streets.Place", "Place"}, 1},
    {"ShadeStateCheckBox", TText{"Streets.State", "State"}, 1},
    {"AutoQueryCheckBox", TText{"Streets.AutoQuery", "Auto Query"}, 2},
};

}  // namespace

TCvnCMOptionsDialog::TCvnCMOptionsDialog(QWidget* parent)
    : TDialog(parent, "StreetMapOptionsDialog", Translate("Streets.Options", "Map Options")) {
    const QString titles[] = {Translate("Streets.Elements", "Map Elements"), Translate("Streets.Shading", "Shading"),
                              Translate("Streets.OptionsGroup", "Options")};
    std::array<QVBoxLayout*, 3> groups{};
    auto* row = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        auto* group = Make<QGroupBox>(this, QString("StreetOptionsGroup%1").arg(i), titles[i]);
        groups[i] = new QVBoxLayout(group);
        row->addWidget(group, 0, Qt::AlignTop);
    }
    Body()->addLayout(row);
    for (int i = 0; i < StreetOptionCount; ++i) {
        const TOptionBox& option = OptionBoxes[i];
        boxes_[i] = Make<QCheckBox>(this, option.ObjectName, Translate(option.Caption));
        groups[option.Group]->addWidget(boxes_[i]);
    }
    for (QVBoxLayout* group : groups) group->addStretch();
    AddHelpButton(*this, OptionsHelpContext);
}

// The caller sets Options and Offered after construction, so the boxes are filled at each show and
// not in the constructor. A switch that is not offered shows unchecked even if its option is true.
void TCvnCMOptionsDialog::showEvent(QShowEvent* event) {
    for (int i = 0; i < StreetOptionCount; ++i) {
        boxes_[i]->setChecked(Offered[i] && Options[i]);
        boxes_[i]->setEnabled(Offered[i]);
    }
    TDialog::showEvent(event);
}

// Writes each of the switches, not just the changed ones: an option that is not offered comes back
// false even if the caller had set it.
void TCvnCMOptionsDialog::Apply() {
    for (int i = 0; i < StreetOptionCount; ++i) Options[i] = Offered[i] && boxes_[i]->isChecked();
}

// The button box has only Cancel. The way to an accepted dialog is Find, which is therefore the
// default button and answers Enter.
TFindMapDataDlg::TFindMapDataDlg(QWidget* parent)
    : TDialog(parent, "FindMapDataDialog", Translate("Streets.DataNotFound", "Map Data Not Found"),
              QDialogButtonBox::Cancel) {
    auto* memo = Make<QPlainTextEdit>(this, "FindMapDataMemo");
    memo->setReadOnly(true);
    memo->setMinimumWidth(memo->fontMetrics().averageCharWidth() * 56);
    memo->setPlainText(
        Translate("Streets.NotFoundText", "The data files for the map could not be found.") + "\n\n" +
        Translate("Streets.FindHint", "Click on the Find button if they have been moved to your hard drive.") + "\n\n" +
        Translate("Streets.CancelHint", "Corvane will continue to search for the CD if you click Cancel."));
    Body()->addWidget(memo);
    auto* find = MakeButton(this, "FindButton", Translate("Streets.Find", "&Find ..."), [this] { Find(); });
    Buttons()->addButton(find, QDialogButtonBox::ActionRole);
    find->setDefault(true);
}

// Cancelling the folder choice or picking a folder without data leaves this dialog open for
// another try.
void TFindMapDataDlg::Find() {
    // The pattern takes one leading slash off a copy for the prompt, so "/USAMaps" reads as
    // "USAMaps". The search below gets SubFolder unchanged.
    const QString prompt = Translate("Streets.Browse", "Browse to the '%1' directory.")
                               .arg(QString(SubFolder).remove(QRegularExpression("^[/\\\\]")));
    const auto chosen = ChooseFolder(this, prompt, {});
    if (!chosen) {
        raise();
        return;
    }
    const auto found = StreetDataFolderAt(*chosen, SubFolder, Skips);
    if (!found) {
        ShowMessageBox(Translate("Streets.NoDirectories", "Data directories not found"), MessageKind::Error,
                       QMessageBox::Cancel);
        return;
    }
    // Set before accept, so that the folder is in place when the caller goes on.
    FoundFolder = *found;
    QDialog::accept();
}
