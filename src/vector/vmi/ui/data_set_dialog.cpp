/*
 * Shows the landmark classes and road colours of a data set in a dialog and writes the choices
 * back on request. The constructor fills the controls from the options and keeps no reference to
 * them, WriteTo copies the controls into options given anew, and EditDataSetOptions joins the two
 * around the run of the dialog. The colour buttons follow the order of the data set's table, and
 * WriteTo depends on that order.
 */
#include "vector/vmi/ui/data_set_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QTabWidget>

#include "core/translate.h"
#include "core/ui/color_button.h"
#include "core/ui/help_button.h"
#include "platform/stored_color.h"

TGmfDataSetDialog::TGmfDataSetDialog(QWidget* parent, const TGmfDataSetOptions& options, int helpContext)
    : TDialog(parent, "GmfDataSetDialog",
              helpContext == 2795 ? Translate("F0300200", "GMF Map Configuration")
                                  : Translate("F0300210", "GMF Overlay Configuration")) {
    const TDataSetKind& kind = options.Kind();
    auto* pages = Make<QTabWidget>(this, "DataSetPages");
    Body()->addWidget(pages);

    auto* landmarkPage = Make<QWidget>(pages, "LandmarkPage");
    auto* landmarkLayout = new QVBoxLayout(landmarkPage);
    overrideLandmarks_ =
        Make<QCheckBox>(landmarkPage, "OverrideLandmarks", Translate("F0300220", "Override Landmarks"));
    landmarks_ = Make<QListWidget>(landmarkPage, "LandmarkList");
    const auto& classes = kind.LandmarkClasses;
    // Captions pair with classes by index: with 3 captions for 5 classes, the last two show their
    // class names.
    for (std::size_t i = 0; i < classes.size(); ++i) {
        const QString& name = classes[i].first;
        // A list item shows an ampersand as it is, where the table doubles it.
        const QString caption =
            i < kind.LandmarkCaptions.size() ? Translate(kind.LandmarkCaptions[i]).replace("&&", "&") : name;
        auto* item = new QListWidgetItem(caption, landmarks_);
        // The class name is the key for WriteTo, as the caption depends on the language.
        item->setData(Qt::UserRole, name);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(options.LandmarkValue(name) != 0 ? Qt::Checked : Qt::Unchecked);
    }
    landmarkLayout->addWidget(overrideLandmarks_);
    landmarkLayout->addWidget(landmarks_);
    pages->addTab(landmarkPage, Translate("F0300240", "Landmarks"));

    auto* colorPage = Make<QWidget>(pages, "RoadColorPage");
    auto* colorLayout = new QFormLayout(colorPage);
    overrideColors_ = Make<QCheckBox>(colorPage, "OverrideColors", Translate("F0300230", "Override Default Colors"));
    colorLayout->addRow(overrideColors_);
    for (const TRoadColorButton& button : kind.Buttons) {
        auto* colorButton = Make<TColorButton>(colorPage, "RoadColor" + QString::number(colorButtons_.size()));
        colorButton->setToolTip(Translate(button.Caption));
        // A button can stand for several road classes and shows the colour of the first, so
        // RoadClasses must not be empty.
        colorButton->SetColor(ColorFromBgr(static_cast<std::uint32_t>(options.RoadColor(button.RoadClasses.front()))));
        colorLayout->addRow(Translate(button.Caption), colorButton);
        colorButtons_.push_back(colorButton);
    }
    pages->addTab(colorPage, Translate("F0300250", "Road Colors"));

    auto* query = Make<QGroupBox>(this, "LocationQuery", Translate("Gmf.LocationQuery", "Location Query"));
    auto* queryLayout = new QVBoxLayout(query);
    autoQuery_ = Make<QCheckBox>(query, "AutoQuery", Translate("Gmf.AutoQuery", "Automatic Query"));
    queryLayout->addWidget(autoQuery_);
    Body()->addWidget(query);

    overrideLandmarks_->setChecked(options.OverrideLandmarks);
    overrideColors_->setChecked(options.OverrideColors);
    autoQuery_->setChecked(options.AutoQuery);
    // The boxes above are set before the signals are connected, so this is also called once by
    // hand to bring the list and the buttons in line.
    const auto enable = [this] {
        landmarks_->setEnabled(overrideLandmarks_->isChecked());
        for (TColorButton* button : colorButtons_) button->setEnabled(overrideColors_->isChecked());
    };
    connect(overrideLandmarks_, &QCheckBox::toggled, this, enable);
    connect(overrideColors_, &QCheckBox::toggled, this, enable);
    enable();
    AddHelpButton(*this, helpContext);
}

// The options must be of the data set that the dialog was built for, since colorButtons_ is
// indexed by their buttons. Choices are written even with an override off, so they are there when
// it is turned on again.
void TGmfDataSetDialog::WriteTo(TGmfDataSetOptions& options) const {
    options.OverrideLandmarks = overrideLandmarks_->isChecked();
    options.OverrideColors = overrideColors_->isChecked();
    for (int i = 0; i < landmarks_->count(); ++i) {
        const QListWidgetItem* item = landmarks_->item(i);
        options.SetLandmarkValue(item->data(Qt::UserRole).toString(), item->checkState() == Qt::Checked ? 1 : 0);
    }
    const auto& buttons = options.Kind().Buttons;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const int color = static_cast<int>(ColorToBgr(colorButtons_[i]->Color()));
        // Each class of the button gets the one colour, also a class that differed from the first
        // before.
        for (const QString& road : buttons[i].RoadClasses) options.SetRoadColor(road, color);
    }
    options.AutoQuery = autoQuery_->isChecked();
}

bool EditDataSetOptions(QWidget* parent, TGmfDataSetOptions& options, int helpContext, const QObject& owner) {
    // Cleared by Qt when the owner is destroyed, which can happen while Execute runs. The options
    // would have gone with it, so they are not touched then.
    const QPointer<const QObject> kept(&owner);
    TGmfDataSetDialog dialog(parent, options, helpContext);
    if (!dialog.Execute() || !kept) return false;
    dialog.WriteTo(options);
    return true;
}
