/*
 * Lets the user edit a list of globe layers in place through one row of controls. Changes to
 * visibility, opacity and names reach the layers at once, and the callbacks tell the caller about
 * the first two. Selecting rows loads one layer into the controls, but the check box and slider
 * then act on the whole selection, while the name box acts on the shown layer alone. Deleting only
 * marks a layer as removed; done() carries out the deletions and saves the list.
 */
#include "exchange/ui/earth_layers_window.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>

#include "core/translate.h"
#include "core/ui/help_button.h"
#include "core/ui/message_box.h"
#include "exchange/earth/earth_link.h"

namespace {

constexpr int HelpContext = 5020;
constexpr int LeastPosition = 1;
constexpr int MostPosition = 16;

/// Each step of the slider is sixteen of the 256 opacities.
int PositionOfOpacity(int opacity) {
    // The added one makes full opacity reach the top: 255 gives 16, 127 gives 8 and 15 gives 1.
    // Anything below 15 gives 0, which is under the slider's range, so ShowCurrent clamps the
    // result.
    return (opacity + 1) / 16;
}

int OpacityOfPosition(int position) {
    // Gives 15 for position 1 and 255 for 16, so the slider never makes a layer wholly
    // transparent. Opacities between the steps are not kept once the slider moves: 100 shows as
    // position 6, which stands for 95.
    return position * 16 - 1;
}

}  // namespace

TFormShowTransparency::TFormShowTransparency(QWidget* parent, TCvnFeatureList& layers,
                                             std::function<void()> opacityChanged,
                                             std::function<void()> visibilityChanged)
    : TDialog(parent, "FormShowTransparency", Translate("GE006000", "Corvane Layer View"), QDialogButtonBox::Close),
      layers_(layers),
      opacityChanged_(std::move(opacityChanged)),
      visibilityChanged_(std::move(visibilityChanged)) {
    auto* row = new QHBoxLayout;
    list_ = Make<QListWidget>(this, "LayerList");
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    row->addWidget(list_, 1);

    auto* controls = new QVBoxLayout;
    controls->addWidget(Make<QLabel>(this, "NameLabel", Translate("GE006020", "Layer Name")));
    nameEdit_ = Make<QLineEdit>(this, "NameEdit");
    controls->addWidget(nameEdit_);
    showCheck_ = Make<QCheckBox>(this, "ShowLayerCheckBox", Translate("GE006010", "Show Layer"));
    controls->addWidget(showCheck_);
    controls->addWidget(Make<QLabel>(this, "TransparencyLabel", Translate("GE006030", "Transparency")));
    transparency_ = Make<QSlider>(this, "TransparencyTrackBar", Qt::Horizontal);
    transparency_->setRange(LeastPosition, MostPosition);
    controls->addWidget(transparency_);
    deleteButton_ = MakeButton(this, "DeleteButton", Translate("F0010100", "&Delete"), [this] { DeleteSelected(); });
    deleteAllButton_ =
        MakeButton(this, "DeleteAllButton", Translate("GE001120", "Delete &All"), [this] { DeleteAll(); });
    restoreButton_ =
        MakeButton(this, "RestoreAllButton", Translate("GE001130", "&Restore All"), [this] { RestoreAll(); });
    controls->addWidget(deleteButton_);
    controls->addWidget(deleteAllButton_);
    controls->addWidget(restoreButton_);
    controls->addStretch();
    row->addLayout(controls);
    Body()->addLayout(row);
    AddHelpButton(*this, HelpContext);

    restoreButton_->setEnabled(false);
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { ShowCurrent(); });
    connect(showCheck_, &QCheckBox::toggled, this, [this] { ShowLayerChanged(); });
    connect(transparency_, &QSlider::valueChanged, this, [this] { TransparencyChanged(); });
    // textEdited comes only from typing, not from setText, so showing another layer's name does
    // not rename anything.
    connect(nameEdit_, &QLineEdit::textEdited, this, [this] { NameEdited(); });
    FillList();
}

void TFormShowTransparency::Execute(QWidget* parent, TCvnFeatureList& layers, std::function<void()> opacityChanged,
                                    std::function<void()> visibilityChanged) {
    if (layers.Count() == 0) return;
    // exec() returns only when the window closes, so the list, held by reference, has to live just
    // as long as this call.
    TFormShowTransparency(parent, layers, std::move(opacityChanged), std::move(visibilityChanged)).exec();
}

void TFormShowTransparency::FillList() {
    filling_ = true;
    list_->clear();
    for (int index = 0; index < layers_.Count(); ++index) {
        if (layers_.GetLayer(index)->Removed) continue;
        auto* item = new QListWidgetItem(layers_.DisplayName(index), list_);
        // Rows and layer indexes part as soon as a removed layer is skipped: with layer 1 of three
        // removed, row 1 holds layer 2. Everything else here finds its layer through this stored
        // index.
        item->setData(Qt::UserRole, index);
    }
    filling_ = false;
    // The new rows start unselected, so this empties and disables the controls until a layer is
    // picked.
    ShowCurrent();
}

std::vector<int> TFormShowTransparency::SelectedLayers() const {
    std::vector<int> indexes;
    for (const QListWidgetItem* item : list_->selectedItems()) indexes.push_back(item->data(Qt::UserRole).toInt());
    std::ranges::sort(indexes);
    return indexes;
}

void TFormShowTransparency::ShowCurrent() {
    // setChecked and setValue emit the signals that a user's change does. Without the flag, merely
    // showing one layer would write its visibility and opacity to every selected layer.
    filling_ = true;
    const auto selected = list_->selectedItems();
    // The current row can be unselected, for instance after a Ctrl+click on it; the first selected
    // row is shown then.
    const QListWidgetItem* item = selected.contains(list_->currentItem()) ? list_->currentItem()
                                  : selected.isEmpty()                    ? nullptr
                                                                          : selected.front();
    const TCvnFeature* layer = item ? layers_.GetLayer(item->data(Qt::UserRole).toInt()) : nullptr;
    const bool active = layer && !layer->Removed;
    shownLayer_ = active ? item->data(Qt::UserRole).toInt() : -1;
    nameEdit_->setText(active ? layers_.DisplayName(item->data(Qt::UserRole).toInt()) : QString());
    showCheck_->setChecked(active && layer->Visible);
    transparency_->setValue(active ? std::clamp(PositionOfOpacity(layer->Opacity), LeastPosition, MostPosition)
                                   : LeastPosition);
    for (QWidget* control : std::initializer_list<QWidget*>{nameEdit_, showCheck_, transparency_, deleteButton_}) {
        control->setEnabled(active);
    }
    // Comes after the loop, which enables the slider for any active layer: a hidden layer's
    // opacity cannot be changed.
    transparency_->setEnabled(active && showCheck_->isChecked());
    filling_ = false;
}

void TFormShowTransparency::ShowLayerChanged() {
    if (filling_) return;
    const bool visible = showCheck_->isChecked();
    for (const int index : SelectedLayers()) {
        TCvnFeature* layer = layers_.GetLayer(index);
        // With a mixed selection, only the layers that really change are marked as changed.
        if (layer->Visible == visible) continue;
        layer->SetVisible(visible);
        layer->ChangedInWindow = true;
    }
    transparency_->setEnabled(visible);
    if (visibilityChanged_) visibilityChanged_();
}

void TFormShowTransparency::TransparencyChanged() {
    if (filling_) return;
    const int opacity = OpacityOfPosition(transparency_->value());
    for (const int index : SelectedLayers()) {
        TCvnFeature* layer = layers_.GetLayer(index);
        if (layer->Opacity == opacity) continue;
        layer->SetOpacity(opacity);
        layer->ChangedInWindow = true;
    }
    if (opacityChanged_) opacityChanged_();
}

void TFormShowTransparency::NameEdited() {
    if (filling_ || shownLayer_ < 0) return;
    // The layer that the box shows, which need not be the current row when several are selected.
    const int index = shownLayer_;
    const QString name = nameEdit_->text().trimmed();
    // Clearing the box returns the layer to its own title instead of leaving a row without text.
    layers_.SetDisplayName(index, name.isEmpty() ? layers_.GetLayer(index)->Title : name);
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        if (item->data(Qt::UserRole).toInt() == index) item->setText(layers_.DisplayName(index));
    }
}

void TFormShowTransparency::DeleteSelected() {
    // The indexes stay good throughout the loop, because marking a layer as removed does not
    // shrink the list.
    const auto selected = SelectedLayers();
    if (selected.empty()) return;
    for (const int index : selected) {
        TCvnFeature* layer = layers_.GetLayer(index);
        layer->Removed = true;
        layer->SetVisible(false);
    }
    restoreButton_->setEnabled(true);
    FillList();
}

void TFormShowTransparency::DeleteAll() {
    for (int index = 0; index < layers_.Count(); ++index) {
        layers_.GetLayer(index)->Removed = true;
        layers_.GetLayer(index)->SetVisible(false);
    }
    // Tells done() to clear the whole list in one go instead of deleting layer by layer.
    allDeleted_ = true;
    deleteAllButton_->setEnabled(false);
    restoreButton_->setEnabled(true);
    FillList();
}

void TFormShowTransparency::RestoreAll() {
    for (int index = 0; index < layers_.Count(); ++index) {
        TCvnFeature* layer = layers_.GetLayer(index);
        // Layers that were not deleted are passed over, so one that is merely hidden stays hidden.
        if (!layer->Removed) continue;
        layer->Removed = false;
        layer->SetVisible(true);
    }
    // Otherwise closing would still delete every layer and image.
    allDeleted_ = false;
    deleteAllButton_->setEnabled(true);
    restoreButton_->setEnabled(false);
    FillList();
}

void TFormShowTransparency::done(int result) {
    // Accepting, rejecting and closing a dialog all end in done(), so the deletions are carried
    // out whichever way the user leaves.
    if (allDeleted_) {
        layers_.ClearOverlayImages();
    } else {
        // Runs from the end because a deletion moves up the layers after it. Going forwards with
        // layers 1 and 2 marked, deleting 1 would put the old 2 in its place and the loop would
        // step past it.
        for (int index = layers_.Count() - 1; index >= 0; --index) {
            if (layers_.GetLayer(index)->Removed) layers_.Delete(index);
        }
    }
    // What the window changed is kept at once, so that a program that ends without closing keeps it too.
    try {
        // Saved after the deletions, so that removed layers are not written out again. A failure
        // is shown to the user, and the window closes all the same.
        layers_.SaveToFolder(Earth::DataFolder());
    } catch (const ECorvane& error) {
        ShowErrorBox(error.Message());
    }
    TDialog::done(result);
}
