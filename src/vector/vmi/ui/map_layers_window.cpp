/*
 * Lets the user edit the engine's layers, fonts, colours and detail, with a folder tree made from
 * the layer names. Changed stores the controls of the one selected layer, ReadOptions the detail,
 * and small handlers the rest. While updateLock_ is above zero the code itself is filling
 * controls, and those handlers stand back. UpdateMap keeps the configuration file's bytes before
 * it is rewritten, so that reject can put them back. EditMapLayers runs the window on a copy and
 * writes it to the caller's layers at each update and at the end.
 */
#include "vector/vmi/ui/map_layers_window.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "core/translate.h"
#include "core/ui/color_button.h"
#include "core/ui/file_dialogs.h"
#include "core/ui/help_button.h"
#include "core/ui/message_box.h"
#include "platform/files.h"
#include "platform/stored_color.h"
#include "vector/ui/custom_colours.h"
#include "vector/vmi/vmi_globals.h"

namespace {

// On a folder this holds the folder's path, on a list row the full layer name, so both lead back
// to the layers although the text shown is just the last part.
constexpr int LayerRole = Qt::UserRole;
const QStringList ConfigFilter{"Corvane VMI Configuration (*.CVC)", "All Files (*)"};

QColor Bgr(int color) {
    return ColorFromBgr(static_cast<std::uint32_t>(color));
}

int Bgr(const QColor& color) {
    return static_cast<int>(ColorToBgr(color));
}

QString FontCaption(const QFont& font) {
    return font.family() + ' ' + QString::number(std::abs(font.pointSize()));
}

/// The display image (hidden, shown as overlay, shown) and, 20 pixels on, the override colour's swatch.
QIcon LayerIcon(const TCvnMapLayer& layer) {
    QPixmap icon(36, 16);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setPen(Qt::black);
    // A layer that is not displayed leaves this half empty, whatever its Overlay says.
    if (layer.Display && layer.Overlay) {
        // Two sheets, one over the other.
        painter.setBrush(Qt::white);
        painter.drawRect(1, 5, 10, 8);
        painter.setBrush(Qt::darkGray);
        painter.drawRect(5, 2, 10, 8);
    } else if (layer.Display) {
        painter.setBrush(Qt::darkGray);
        painter.drawRect(3, 3, 10, 10);
    }
    // A negative colour stands for no override and draws no swatch.
    if (layer.Color >= 0) {
        painter.setBrush(Bgr(layer.Color));
        painter.drawRect(22, 2, 12, 12);
    }
    return QIcon(icon);
}

// Gives what stands before the last backslash: Roads\Main\Names gives Roads\Main. For a name
// without one, lastIndexOf gives -1, which is raised to 0 and so yields the empty path of the
// root.
QString FolderPart(const QString& name) {
    return name.left(std::max<qsizetype>(name.lastIndexOf('\\'), 0));
}

}  // namespace

TCvnMapLayersForm::TCvnMapLayersForm(QWidget* parent, TCvnMapLayers& layers)
    : TDialog(parent, "MapLayersWindow", "Map Layers"), layers_(layers) {
    pages_ = Make<QTabWidget>(this, "MapLayerPages");
    pages_->addTab(MakeOptionsPage(), "Options");
    pages_->addTab(MakeLayersPage(), "Layers");
    Body()->addWidget(pages_);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(MakeButton(this, "UpdateMapButton", "Update Map", [this] { UpdateMap(); }));
    autoUpdate_ = Make<QCheckBox>(this, "AutoUpdate", "Auto Update");
    bottom->addWidget(autoUpdate_);
    bottom->addStretch();
    Body()->addLayout(bottom);
    AddHelpButton(*this, 2810);
    resize(760, 560);
    // Done after both pages are built, as findChildren would miss buttons made later.
    if (const auto& key = layers_.SettingsKey()) {
        for (TColorButton* button : findChildren<TColorButton*>()) KeepCustomColours(*button, key->Sub("Custom"));
    }
    // Comes last, because it fills controls made above.
    Refresh();
}

QWidget* TCvnMapLayersForm::MakeOptionsPage() {
    auto* page = Make<QWidget>(this, "OptionsPage");
    auto* form = new QFormLayout(page);
    background_ = Make<TColorButton>(page, "BackgroundColor");
    background_->setToolTip("Background Color");
    form->addRow("Background Color", background_);
    incremental_ = Make<QCheckBox>(page, "IncrementalRendering", "Incremental Rendering");
    greyScale_ = Make<QCheckBox>(page, "GreyScaleMap", "Grey Scale Map");
    form->addRow(incremental_);
    form->addRow(greyScale_);
    const char* groups[] = {"Area Font", "Road Fonts", "Landmark Fonts"};
    // These point into layers_, which must outlive the window, as the handlers below keep the
    // pointers. The order matches the captions and the array in Refresh.
    QFont* fonts[] = {&layers_.AreaFont, &layers_.RoadFont, &layers_.LabelFont};
    for (int i = 0; i < 3; ++i) {
        fontLabels_[i] = Make<QLabel>(page, QString("FontLabel%1").arg(i));
        auto* row = new QHBoxLayout;
        row->addWidget(fontLabels_[i], 1);
        row->addWidget(MakeButton(page, QString("FontButton%1").arg(i), "...", [this, i, font = fonts[i]] {
            bool ok = false;
            const QFont chosen = QFontDialog::getFont(&ok, *font, this);
            if (!ok) return;
            *font = chosen;
            fontLabels_[i]->setText(FontCaption(chosen));
            AutoUpdate();
        }));
        form->addRow(groups[i], row);
    }
    detailFactor_ = Make<QDoubleSpinBox>(page, "DetailFactor");
    detailSize_ = Make<QDoubleSpinBox>(page, "DetailSize");
    // The range is wider than what SetDetail allows: 1000 can be typed as the factor and turns
    // into 100 when ReadOptions runs. No signal of these two is followed, so a new detail waits
    // for an update, Save As or OK.
    for (QDoubleSpinBox* box : {detailFactor_, detailSize_}) {
        box->setDecimals(3);
        box->setRange(0, 1000);
    }
    form->addRow("Detail Factor", detailFactor_);
    form->addRow("Detail Size:", detailSize_);
    landmarkImages_ = Make<QLineEdit>(page, "LandmarkImages");
    form->addRow("Landmark Images", landmarkImages_);
    minScale_ = Make<QSpinBox>(page, "MinimumScale");
    minScale_->setRange(0, 100000000);
    form->addRow("Minimum Scale", minScale_);
    auto* files = new QHBoxLayout;
    files->addWidget(MakeButton(page, "SaveAsButton", "Save As...", [this] {
        const auto file = ChooseFileToSave(this, {"Save VMI Configuration", ConfigFilter, layers_.ConfigFile});
        if (file) SaveConfigurationAs(file->Path);
    }));
    files->addWidget(MakeButton(page, "OpenButton", "Open...", [this] {
        const auto file = ChooseFileToOpen(this, {"Open VMI Configuration", ConfigFilter, layers_.ConfigFile});
        if (file) OpenConfiguration(file->Path);
    }));
    form->addRow(files);

    connect(background_, &TColorButton::ColorChanged, this, [this](const QColor& color) {
        if (updateLock_) return;
        VmiGlobals().BackgroundColor = Bgr(color);
        AutoUpdate();
    });
    connect(incremental_, &QCheckBox::toggled, this, [this](bool on) {
        // Takes effect in the shared globals at once, without asking for a redraw.
        if (!updateLock_) VmiGlobals().IncrementalRendering = on;
    });
    connect(greyScale_, &QCheckBox::toggled, this, [this](bool on) {
        if (updateLock_) return;
        layers_.GreyScale = on;
        AutoUpdate();
    });
    // Fires on Return or when the edit loses the focus, so the map is not drawn again for each
    // key.
    connect(landmarkImages_, &QLineEdit::editingFinished, this, [this] {
        if (updateLock_) return;
        layers_.LandmarkImages = landmarkImages_->text();
        AutoUpdate();
    });
    connect(minScale_, &QSpinBox::valueChanged, this, [this](int value) {
        if (!updateLock_) layers_.MinScale = value;
    });
    return page;
}

QWidget* TCvnMapLayersForm::MakeLayersPage() {
    auto* page = Make<QWidget>(this, "LayersPage");
    auto* layout = new QHBoxLayout(page);
    auto* splitter = Make<QSplitter>(page, "LayerSplitter");
    folders_ = Make<QTreeWidget>(splitter, "LayerFolders");
    folders_->setHeaderHidden(true);
    list_ = Make<QListWidget>(splitter, "LayerList");
    // Several layers can be selected, but the controls are then disabled, as SelectedLayer wants
    // exactly one.
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(splitter, 2);

    layerControls_ = Make<QWidget>(page, "LayerControls");
    auto* form = new QFormLayout(layerControls_);
    display_ = Make<QCheckBox>(layerControls_, "DisplayLayer", "Display Layer");
    overlay_ = Make<QCheckBox>(layerControls_, "DisplayAsOverlay", "Display as Overlay");
    overrideColor_ = Make<QCheckBox>(layerControls_, "OverrideColor", "Override Color");
    layerColor_ = Make<TColorButton>(layerControls_, "LayerColor");
    layerColor_->setToolTip("Override Color");
    form->addRow(display_);
    form->addRow(overlay_);
    form->addRow(overrideColor_, layerColor_);
    roadNames_ = Make<QCheckBox>(layerControls_, "DisplayRoadNames", "Display Road Names");
    roadNamesTransparent_ = Make<QCheckBox>(layerControls_, "TransparentRoadNames", "Transparent Road Names");
    roadNamesRotate_ = Make<QCheckBox>(layerControls_, "RotateRoadNames", "Rotate Road Names");
    displayFrame_ = Make<QCheckBox>(layerControls_, "DisplayFrame", "Display Frame");
    for (QCheckBox* box : {roadNames_, roadNamesTransparent_, roadNamesRotate_, displayFrame_}) form->addRow(box);
    roadNameColor_ = Make<TColorButton>(layerControls_, "RoadNameForeground");
    roadNameBackColor_ = Make<TColorButton>(layerControls_, "RoadNameBackground");
    frameColor_ = Make<TColorButton>(layerControls_, "RoadFrameColor");
    form->addRow("Road Name Foreground:", roadNameColor_);
    form->addRow("Road Name Background:", roadNameBackColor_);
    form->addRow("Road Frame:", frameColor_);
    roadNameMinScale_ = Make<QSpinBox>(layerControls_, "RoadNameMinScale");
    roadNameMaxScale_ = Make<QSpinBox>(layerControls_, "RoadNameMaxScale");
    frameScale_ = Make<QSpinBox>(layerControls_, "FrameScale");
    for (QSpinBox* box : {roadNameMinScale_, roadNameMaxScale_, frameScale_}) box->setRange(0, 100000000);
    frameWeight_ = Make<QDoubleSpinBox>(layerControls_, "FrameWeight");
    frameWeight_->setRange(0, 100);
    form->addRow("Min Scale:", roadNameMinScale_);
    form->addRow("Max Scale:", roadNameMaxScale_);
    form->addRow("Frame Scale:", frameScale_);
    form->addRow("Frame Wight", frameWeight_);
    auto* labels = Make<QGroupBox>(layerControls_, "LandmarkLabels", "Landmark Labels");
    auto* labelForm = new QFormLayout(labels);
    labelVisible_ = Make<QCheckBox>(labels, "LabelVisible", "Visible");
    labelTransparent_ = Make<QCheckBox>(labels, "LabelTransparent", "Transparent");
    labelColor_ = Make<TColorButton>(labels, "LabelForeground");
    labelBackColor_ = Make<TColorButton>(labels, "LabelBackground");
    labelMinScale_ = Make<QSpinBox>(labels, "LabelMinScale");
    labelMinScale_->setRange(0, 100000000);
    labelForm->addRow(labelVisible_);
    labelForm->addRow(labelTransparent_);
    labelForm->addRow("Foreground:", labelColor_);
    labelForm->addRow("Background:", labelBackColor_);
    labelForm->addRow("Min Scale:", labelMinScale_);
    form->addRow(labels);
    auto* all = new QHBoxLayout;
    all->addWidget(
        MakeButton(page, "DisableAllButton", "Disable All", [this] { SetAllUnder(folders_->currentItem(), false); }));
    all->addWidget(
        MakeButton(page, "EnableAllButton", "Enable All", [this] { SetAllUnder(folders_->currentItem(), true); }));
    // The two act on the selected folder, whichever layers are selected: they stand below the controls of one layer.
    auto* controls = new QVBoxLayout;
    controls->addWidget(layerControls_, 1);
    controls->addLayout(all);
    layout->addLayout(controls, 1);
    for (TColorButton* button :
         {layerColor_, roadNameColor_, roadNameBackColor_, frameColor_, labelColor_, labelBackColor_}) {
        button->setToolTip(button->objectName());
    }

    // These connections form a loop: a folder fills the list, a row fills the controls, and a
    // control writes to its layer and refreshes the row. updateLock_ breaks the loop wherever the
    // code itself sets a control.
    connect(folders_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { ShowFolder(item); });
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { ShowLayer(); });
    connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (updateLock_) return;
        // Selecting the row first loads its layer into the controls; the new state then goes
        // through display_, whose toggle runs Changed. In the other order Changed would write to
        // the layer selected before.
        list_->setCurrentItem(item);
        display_->setChecked(item->checkState() == Qt::Checked);
    });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        list_->setCurrentItem(item);
        // The toggle goes through Changed, which also sets the row's own box.
        display_->toggle();
    });
    // True asks for a redraw under Auto Update; the controls connected with false store their
    // value and leave the map as drawn.
    connect(display_, &QCheckBox::toggled, this, [this] { Changed(true); });
    connect(overlay_, &QCheckBox::toggled, this, [this] { Changed(false); });
    connect(overrideColor_, &QCheckBox::toggled, this, [this] { Changed(true); });
    for (QCheckBox* box :
         {roadNames_, roadNamesTransparent_, roadNamesRotate_, displayFrame_, labelVisible_, labelTransparent_}) {
        connect(box, &QCheckBox::toggled, this, [this] { Changed(true); });
    }
    for (TColorButton* button :
         {layerColor_, roadNameColor_, roadNameBackColor_, frameColor_, labelColor_, labelBackColor_}) {
        connect(button, &TColorButton::ColorChanged, this, [this] { Changed(true); });
    }
    for (QSpinBox* box : {roadNameMinScale_, roadNameMaxScale_, frameScale_}) {
        connect(box, &QSpinBox::valueChanged, this, [this] { Changed(false); });
    }
    connect(frameWeight_, &QDoubleSpinBox::valueChanged, this, [this] { Changed(false); });
    connect(labelMinScale_, &QSpinBox::valueChanged, this, [this] { Changed(true); });
    return page;
}

void TCvnMapLayersForm::Refresh() {
    // The lock is a counter and not a flag, since these steps nest: clearing a list that has a
    // selection can call ShowLayer, which locks and unlocks by itself.
    ++updateLock_;
    list_->clear();
    folders_->clear();
    std::map<QString, QTreeWidgetItem*> nodes;
    // Makes a folder after its parents, once each, and finds it again in any case of letters. For
    // Roads\Main it calls itself with Roads and then with the empty path, whose item is the root.
    // The path gets shorter with each call, so the recursion ends.
    const std::function<QTreeWidgetItem*(const QString&)> nodeOf = [&](const QString& path) -> QTreeWidgetItem* {
        const QString key = path.toLower();
        if (const auto found = nodes.find(key); found != nodes.end()) return found->second;
        const QString parentPath = FolderPart(path);
        QTreeWidgetItem* item = nullptr;
        if (path.isEmpty()) {
            item = new QTreeWidgetItem(folders_, {"\\"});
        } else {
            item = new QTreeWidgetItem(nodeOf(parentPath), {path.mid(path.lastIndexOf('\\') + 1)});
        }
        item->setData(0, LayerRole, path);
        nodes[key] = item;
        return item;
    };
    for (const auto& layer : layers_.Layers()) nodeOf(FolderPart(layer->Name));
    folders_->expandAll();
    incremental_->setChecked(VmiGlobals().IncrementalRendering);
    greyScale_->setChecked(layers_.GreyScale);
    const QFont* fonts[] = {&layers_.AreaFont, &layers_.RoadFont, &layers_.LabelFont};
    for (int i = 0; i < 3; ++i) fontLabels_[i]->setText(FontCaption(*fonts[i]));
    detailFactor_->setValue(layers_.DetailFactor);
    detailSize_->setValue(layers_.DetailSize);
    landmarkImages_->setText(layers_.LandmarkImages);
    minScale_->setValue(layers_.MinScale);
    background_->SetColor(Bgr(VmiGlobals().BackgroundColor));
    // The list is empty now, so there is no selected layer that the controls could act on.
    layerControls_->setEnabled(false);
    if (!layers_.ConfigFile.isEmpty()) setWindowTitle("VMI Config - " + layers_.ConfigFile);
    --updateLock_;
}

// Without a current folder Folder stays empty, which RestoreState reads as the root.
TMapLayersWindowState TCvnMapLayersForm::State() const {
    TMapLayersWindowState state{.AutoUpdate = autoUpdate_->isChecked(), .Page = pages_->currentIndex()};
    if (const QTreeWidgetItem* folder = folders_->currentItem()) state.Folder = folder->data(0, LayerRole).toString();
    for (const QListWidgetItem* item : list_->selectedItems()) state.SelectedLayers << item->data(LayerRole).toString();
    return state;
}

void TCvnMapLayersForm::RestoreState(const TMapLayersWindowState& state) {
    autoUpdate_->setChecked(state.AutoUpdate);
    pages_->setCurrentIndex(state.Page);
    // Needs the tree that Refresh has built. Refresh makes one item for a path in any case of
    // letters, so the first match ends the search. An empty Folder picks the root.
    for (QTreeWidgetItemIterator it(folders_); *it; ++it) {
        if ((*it)->data(0, LayerRole).toString().compare(state.Folder, Qt::CaseInsensitive) != 0) continue;
        // Runs ShowFolder through currentItemChanged, which fills the list that the loop below
        // walks.
        folders_->setCurrentItem(*it);
        for (int i = 0; i < list_->count(); ++i) {
            QListWidgetItem* item = list_->item(i);
            if (state.SelectedLayers.contains(item->data(LayerRole).toString(), Qt::CaseInsensitive)) {
                // The first match is made current; the others join by setSelected, since making
                // each one current could drop the earlier ones from the selection.
                if (!list_->currentItem() || !list_->currentItem()->isSelected()) list_->setCurrentItem(item);
                item->setSelected(true);
            }
        }
        break;
    }
}

// Lists the layers that lie directly in the folder, not those of its subfolders. Null leaves the
// list empty.
void TCvnMapLayersForm::ShowFolder(QTreeWidgetItem* folder) {
    ++updateLock_;
    list_->clear();
    if (folder) {
        const QString path = folder->data(0, LayerRole).toString();
        for (const auto& layer : layers_.Layers()) {
            if (FolderPart(layer->Name).compare(path, Qt::CaseInsensitive) != 0) continue;
            auto* item = new QListWidgetItem(layer->Name.mid(layer->Name.lastIndexOf('\\') + 1), list_);
            item->setData(LayerRole, layer->Name);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // This sets the row's box, which sends itemChanged; the lock keeps that from being
            // taken for a click.
            UpdateLayerItem(item);
        }
    }
    --updateLock_;
    // The new rows are unselected, so this clears and disables the controls of the layer shown
    // before.
    ShowLayer();
}

void TCvnMapLayersForm::UpdateLayerItem(QListWidgetItem* item) const {
    // Looked up by name, so the row holds no pointer that ClearLayers could leave hanging.
    const TCvnMapLayer* layer = layers_.FindLayer(item->data(LayerRole).toString());
    if (!layer) return;
    item->setCheckState(layer->Display ? Qt::Checked : Qt::Unchecked);
    item->setIcon(LayerIcon(*layer));
    item->setToolTip(layer->Display ? (layer->Overlay ? "Display as Overlay" : "Display Layer") : QString());
}

// Null for no row and also for two or more, so Changed cannot write one set of controls over
// several layers.
TCvnMapLayer* TCvnMapLayersForm::SelectedLayer() const {
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    return selected.size() == 1 ? layers_.FindLayer(selected.front()->data(LayerRole).toString()) : nullptr;
}

void TCvnMapLayersForm::ShowLayer() {
    ++updateLock_;
    const TCvnMapLayer* layer = SelectedLayer();
    layerControls_->setEnabled(layer != nullptr);
    if (!layer) {
        for (QCheckBox* box : {display_, overlay_, overrideColor_}) box->setChecked(false);
        --updateLock_;
        return;
    }
    display_->setChecked(layer->Display);
    overlay_->setChecked(layer->Overlay);
    overrideColor_->setChecked(layer->Color >= 0);
    // WithoutOverride is used both ways: Changed puts the chosen colour through it to store it as
    // no override, and here it turns the stored value back into a colour for the button.
    layerColor_->SetColor(Bgr(layer->Color >= 0 ? layer->Color : WithoutOverride(layer->Color)));
    layerColor_->setEnabled(layer->Color >= 0);
    roadNames_->setChecked(layer->RoadNames);
    roadNamesTransparent_->setChecked(layer->RoadNamesTransparent);
    roadNamesRotate_->setChecked(layer->RoadNamesRotate);
    displayFrame_->setChecked(layer->DisplayFrame);
    roadNameColor_->SetColor(Bgr(layer->RoadNameColor));
    roadNameBackColor_->SetColor(Bgr(layer->RoadNameBackColor));
    frameColor_->SetColor(Bgr(layer->FrameColor));
    roadNameMinScale_->setValue(layer->RoadNameMinScale);
    roadNameMaxScale_->setValue(layer->RoadNameMaxScale);
    frameScale_->setValue(layer->FrameScale);
    frameWeight_->setValue(layer->FrameWeight);
    labelVisible_->setChecked(layer->LabelVisible);
    labelTransparent_->setChecked(layer->LabelTransparent);
    labelColor_->SetColor(Bgr(layer->LabelColor));
    labelBackColor_->SetColor(Bgr(layer->LabelBackColor));
    labelMinScale_->setValue(layer->LabelMinScale);
    --updateLock_;
}

// Writes every control to the layer, not just the one that changed. That works because ShowLayer
// has loaded them all from this same layer; a new control has to be added in both.
void TCvnMapLayersForm::Changed(bool redraw) {
    TCvnMapLayer* layer = SelectedLayer();
    if (updateLock_ || !layer) return;
    layer->Display = display_->isChecked();
    layer->Overlay = overlay_->isChecked();
    const int chosen = Bgr(layerColor_->Color());
    layer->Color = overrideColor_->isChecked() ? chosen : WithoutOverride(chosen);
    layerColor_->setEnabled(overrideColor_->isChecked());
    layer->RoadNames = roadNames_->isChecked();
    layer->RoadNamesTransparent = roadNamesTransparent_->isChecked();
    layer->RoadNamesRotate = roadNamesRotate_->isChecked();
    layer->DisplayFrame = displayFrame_->isChecked();
    layer->RoadNameColor = Bgr(roadNameColor_->Color());
    layer->RoadNameBackColor = Bgr(roadNameBackColor_->Color());
    layer->FrameColor = Bgr(frameColor_->Color());
    layer->RoadNameMinScale = roadNameMinScale_->value();
    layer->RoadNameMaxScale = roadNameMaxScale_->value();
    layer->FrameScale = frameScale_->value();
    layer->FrameWeight = frameWeight_->value();
    layer->LabelVisible = labelVisible_->isChecked();
    layer->LabelTransparent = labelTransparent_->isChecked();
    layer->LabelColor = Bgr(labelColor_->Color());
    layer->LabelBackColor = Bgr(labelBackColor_->Color());
    layer->LabelMinScale = labelMinScale_->value();
    // UpdateLayerItem sets the row's box, and the itemChanged that it sends must not come back
    // here.
    ++updateLock_;
    for (QListWidgetItem* item : list_->selectedItems()) UpdateLayerItem(item);
    --updateLock_;
    if (redraw) AutoUpdate();
}

void TCvnMapLayersForm::SetAllUnder(QTreeWidgetItem* folder, bool display) {
    if (!folder) return;
    const QString path = folder->data(0, LayerRole).toString();
    for (const auto& layer : layers_.Layers()) {
        const QString part = FolderPart(layer->Name);
        // The added backslash keeps siblings apart: the folder Road takes in Road\Main but not
        // Roads\Main. The root's path is empty and takes in every layer.
        if (part.compare(path, Qt::CaseInsensitive) == 0 || part.startsWith(path + '\\', Qt::CaseInsensitive) ||
            path.isEmpty()) {
            layer->Display = display;
        }
    }
    ++updateLock_;
    // The layers are already written, so under the lock the box just follows them; without a
    // single selected layer it is cleared.
    display_->setChecked(display && SelectedLayer());
    for (int i = 0; i < list_->count(); ++i) UpdateLayerItem(list_->item(i));
    --updateLock_;
    AutoUpdate();
}

void TCvnMapLayersForm::ReadOptions() {
    layers_.SetDetail(detailFactor_->value(), detailSize_->value());
    // The edits show what is kept.
    detailFactor_->setValue(layers_.DetailFactor);
    detailSize_->setValue(layers_.DetailSize);
}

// The order counts: the detail is limited first, then the file's bytes are kept, and then
// layers_.UpdateMap overwrites the file and asks for the redraw.
void TCvnMapLayersForm::UpdateMap() {
    ReadOptions();
    KeepConfigFile();
    layers_.UpdateMap();
}

void TCvnMapLayersForm::KeepConfigFile() {
    // The first bytes kept for a path stay through later updates: after three updates Cancel still
    // goes back to the file as it was before the first.
    const QString& path = layers_.ConfigFile;
    // A file that cannot be read is not rewritten either: Cancel could not bring it back.
    if (!path.isEmpty() && QFileInfo::exists(path) && !keptFiles_.contains(path))
        keptFiles_.emplace(path, ReadWholeFile(path));
}

void TCvnMapLayersForm::RestoreConfigFiles() {
    // One file that cannot be written stops none of the others; it stays kept, and the user learns which it is.
    QStringList failures;
    for (auto kept = keptFiles_.begin(); kept != keptFiles_.end();) {
        try {
            SaveFile(kept->first, kept->second);
            // The call gives the next entry, so the loop has no step of its own and the catch
            // branch moves on by hand.
            kept = keptFiles_.erase(kept);
        } catch (const EFileError& error) {
            failures << error.Message();
            ++kept;
        }
    }
    if (failures.isEmpty()) return;
    ShowErrorBox(Translate("MapLayers.NotRestored",
                           "These configuration files could not be put back as they were before the changes:") +
                 "\n\n" + failures.join('\n'));
}

void TCvnMapLayersForm::AutoUpdate() {
    // With the box clear, changes wait in layers_ for Update Map or OK.
    if (autoUpdate_->isChecked()) UpdateMap();
}

void TCvnMapLayersForm::OpenConfiguration(const QString& path) {
    // Read first: if this throws, ConfigFile and the title still name the file used before. Layers
    // that the opened file does not contain remain in the list.
    layers_.LoadFromFile(path);
    // The next update writes to the file that was opened, not over the one used before.
    layers_.ConfigFile = path;
    setWindowTitle("VMI Config - " + path);
    Refresh();
}

void TCvnMapLayersForm::SaveConfigurationAs(const QString& path) {
    ReadOptions();
    layers_.ConfigFile = path;
    // Written before the kept bytes are dropped: if this throws, Cancel still has them to put
    // back.
    layers_.SaveToFile(path);
    // Saved on purpose: Cancel leaves it so.
    keptFiles_.erase(path);
    setWindowTitle("VMI Config - " + path);
}

// Stores in the settings what a later Cancel returns to; the configuration file is not written
// here.
void TCvnMapLayersForm::Apply() {
    ReadOptions();
    layers_.SaveToSettings();
}

void TCvnMapLayersForm::reject() {
    ReportErrors([this] { RestoreConfigFiles(); });
    // Takes the layers back to what the last OK stored. Without a settings key this does nothing
    // and the edits stay.
    layers_.LoadFromSettings();
    TDialog::reject();
}

namespace {

/// All that the window edits, so that the target keeps its own `OnUpdate`. The target ends with just the layers
/// edited: those that Cancel dropped, as the last OK did not keep them, leave it until the engine draws them again.
void CopyLayers(const TCvnMapLayers& from, TCvnMapLayers& to) {
    to.SetSettingsKey(from.SettingsKey());
    // Pointers got from FindLayer on the target end here, as AddLayer then builds new objects.
    to.ClearLayers();
    for (const auto& layer : from.Layers()) to.AddLayer(*layer);
    to.MinScale = from.MinScale;
    to.AreaFont = from.AreaFont;
    to.RoadFont = from.RoadFont;
    to.LabelFont = from.LabelFont;
    to.DetailFactor = from.DetailFactor;
    to.DetailSize = from.DetailSize;
    to.LandmarkImages = from.LandmarkImages;
    to.GreyScale = from.GreyScale;
    to.ConfigFile = from.ConfigFile;
}

/// The state of the window for each owner that has shown it, until the owner goes.
std::map<const QObject*, TMapLayersWindowState>& KeptStates() {
    static std::map<const QObject*, TMapLayersWindowState> states;
    return states;
}

}  // namespace

bool EditMapLayers(QWidget* parent, TCvnMapLayers& layers, const QObject& owner) {
    // The layers belong to the owner, which may be destroyed while the window runs; this pointer
    // is then null and the layers must not be touched.
    const QPointer<const QObject> kept(&owner);
    const auto [state, first] = KeptStates().try_emplace(&owner);
    // Connected once for each entry. Erasing on destruction also keeps a later object at the same
    // address from taking over the old state.
    if (first) QObject::connect(&owner, &QObject::destroyed, [key = &owner] { KeptStates().erase(key); });
    TCvnMapLayers edited;
    CopyLayers(layers, edited);
    const auto writeBack = [&] {
        if (kept) CopyLayers(edited, layers);
        return !kept.isNull();
    };
    edited.OnUpdate = [&] {
        // An update within the window reaches the caller's layers first, so that their OnUpdate
        // draws the new state.
        if (writeBack() && layers.OnUpdate) layers.OnUpdate();
    };
    TCvnMapLayersForm form(parent, edited);
    // The iterator is used before Execute and not after it: the owner's destruction erases the
    // entry that it points to.
    form.RestoreState(state->second);
    const bool accepted = form.Execute();
    // The entry goes with its owner.
    if (kept) KeptStates()[&owner] = form.State();
    // The copy is written back after Cancel too: earlier updates may have reached the caller's
    // layers, and reject has since read the copy back from the settings. The call stands left of
    // the && so that it runs in both cases.
    return writeBack() && accepted;
}
