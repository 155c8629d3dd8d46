#pragma once

#include <map>

#include "core/ui/dialog.h"
#include "vector/vmi/map_layers.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QSpinBox;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TColorButton;

/// What the window keeps from one showing to the next for its owner. Layers are kept by name, as another map may
/// replace them meanwhile.
struct TMapLayersWindowState {
    bool AutoUpdate = false;
    int Page = 0;
    QString Folder;
    QStringList SelectedLayers;
};

/// "Map Layers": how each layer of a GMF map is drawn, and the fonts, detail and file of its configuration. A view over
/// `TCvnMapLayers`; OK keeps the state in the settings, Cancel restores it from there, and puts back the configuration
/// files that "Update Map" rewrote as they were before.
class TCvnMapLayersForm : public TDialog {
    Q_OBJECT
public:
    TCvnMapLayersForm(QWidget* parent, TCvnMapLayers& layers);

    void reject() override;

    /// "Open...": reads a configuration file and makes it the one in use.
    void OpenConfiguration(const QString& path);
    void SaveConfigurationAs(const QString& path);
    /// Fills the tree of layer folders anew.
    void Refresh();
    TMapLayersWindowState State() const;
    /// A folder or layer that is no longer there is left out.
    void RestoreState(const TMapLayersWindowState& state);

protected:
    void Apply() override;

private:
    QWidget* MakeOptionsPage();
    QWidget* MakeLayersPage();
    void ShowFolder(QTreeWidgetItem* folder);
    void ShowLayer();
    TCvnMapLayer* SelectedLayer() const;
    void SetAllUnder(QTreeWidgetItem* folder, bool display);
    /// Writes the controls into the selected layer, and redraws when `redraw` and "Auto Update".
    void Changed(bool redraw);
    void ReadOptions();
    /// Redraws with the detail values as typed; `AutoUpdate` only while "Auto Update" is checked.
    void UpdateMap();
    void AutoUpdate();
    void UpdateLayerItem(QListWidgetItem* item) const;
    /// Keeps the contents of the file in use before the window first rewrites it.
    void KeepConfigFile();
    void RestoreConfigFiles();

    TCvnMapLayers& layers_;
    /// The configuration files that the window rewrote, with their contents before, by path.
    std::map<QString, QByteArray> keptFiles_;
    int updateLock_ = 0;
    QTreeWidget* folders_;
    QListWidget* list_;
    QTabWidget* pages_;
    QCheckBox* autoUpdate_;
    QCheckBox* display_;
    QCheckBox* overlay_;
    QCheckBox* overrideColor_;
    TColorButton* layerColor_;
    QCheckBox* roadNames_;
    QCheckBox* roadNamesTransparent_;
    QCheckBox* roadNamesRotate_;
    QCheckBox* displayFrame_;
    TColorButton* roadNameColor_;
    TColorButton* roadNameBackColor_;
    TColorButton* frameColor_;
    QSpinBox* roadNameMinScale_;
    QSpinBox* roadNameMaxScale_;
    QSpinBox* frameScale_;
    QDoubleSpinBox* frameWeight_;
    QCheckBox* labelVisible_;
    QCheckBox* labelTransparent_;
    TColorButton* labelColor_;
    TColorButton* labelBackColor_;
    QSpinBox* labelMinScale_;
    QWidget* layerControls_;
    TColorButton* background_;
    QCheckBox* incremental_;
    QCheckBox* greyScale_;
    QLabel* fontLabels_[3];
    QDoubleSpinBox* detailFactor_;
    QDoubleSpinBox* detailSize_;
    QLineEdit* landmarkImages_;
    QSpinBox* minScale_;
};

/// Shows the window over a copy of the layers of `owner`'s map, which another map may replace while the window is up:
/// the copy reaches the layers, at each "Update Map" and at the end, only while `owner` is still there. True on OK
/// with `owner` still there. "Auto Update", the page and the folder and layers chosen come back at the next showing
/// for the same owner, as long as it lives.
bool EditMapLayers(QWidget* parent, TCvnMapLayers& layers, const QObject& owner);
