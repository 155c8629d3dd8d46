#pragma once

#include <memory>
#include <vector>

#include "mapview/ui/dashboard_frame.h"
#include "vector/img/img_map_list.h"
#include "vector/img/img_styles.h"

class QCheckBox;
class QLabel;
class QComboBox;
class QHBoxLayout;
class QSlider;
class QTabWidget;
class QToolButton;
class QTreeView;
class QTreeWidget;
class TColorButton;
class TImgMapTableModel;

/// The side panel of the IMG maps of one view: which maps are shown and in which order, which types of object, the
/// style set, detail, background and transparency, the features near a point, and the upload to a receiver.
class TGarminImgDashboardFrame : public TDashboardFrame {
    Q_OBJECT
public:
    explicit TGarminImgDashboardFrame(QWidget* parent = nullptr);
    ~TGarminImgDashboardFrame() override;

    TGarminMapList& Maps() { return maps_; }
    const TGarminMapList& Maps() const { return maps_; }
    void AddMap(const TCvnMapInfo& record) { maps_.AddMap(record); }
    void BeginUpdate() override;
    void EndUpdate() override;
    bool WorldVisible() const;
    /// Opaque.
    QColor BackgroundColor() const;
    /// The overlay's: half-transparent areas, no land and no world.
    void SetOverlayDefaults();
    /// The style set in use.
    const TCvnGarminResources* Resources() const;

    QMenu* GetPopupMenu() override { return popup_; }
    /// Lists the features around the query position.
    void ShowQueryResult() override;
    /// Lists the features around the place of the last click, nearest first.
    void ListNearbyFeatures();
    void ListFeaturesIn(const TQueryArea& area);

    /// Offers every listed map for upload.
    void UploadAll();
    /// Called with the selected maps' records by the Upload command.
    std::function<void(const std::vector<TCvnMapInfo>&)> OnUpload;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* MakeMapsPage();
    /// The Synchronize Map Display switch and Help of a page.
    QHBoxLayout* MakePageTools(QWidget* page, const QString& prefix);
    QWidget* MakeLayersPage();
    QWidget* MakeDisplayPage();
    QWidget* MakeFeaturesPage();
    /// The settings of the drawing pass that only those who tune it need; its tab is hidden until asked for.
    QWidget* MakeTuningPage();
    QToolButton* MakeSyncButton(QWidget* parent, const QString& name);
    void LoadStyleSets();
    void UseStyleSet(int index);
    void FillLayerLists();
    void LayerChecked(QTreeWidget& list, int row);
    void UpdateBackground(bool storeIt);
    void Notify();
    void SetSynchronized(bool on);
    void UploadSelected();
    std::vector<TGarminMapInfo*> SelectedMaps() const;
    void FeatureSelectionChanged();
    /// Whether the features page is the one the user sees.
    void UpdateFeaturesShown();

    TGarminMapList maps_;
    std::vector<std::unique_ptr<TCvnGarminResources>> styleSets_;
    int styleSet_ = -1;
    bool synchronized_ = true;
    bool overlay_ = false;
    std::vector<TCvnGarminQueryObject> features_;

    QTabWidget* pages_;
    TImgMapTableModel* mapModel_ = nullptr;
    QTreeView* mapList_ = nullptr;
    QTreeWidget* layerLists_[3] = {};
    QComboBox* styleBox_ = nullptr;
    QComboBox* detailBox_ = nullptr;
    TColorButton* colorButton_ = nullptr;
    QCheckBox* worldBox_ = nullptr;
    QSlider* sliders_[6] = {};
    QTreeWidget* featureList_ = nullptr;
    QLabel* openFilesText_ = nullptr;
    QLabel* featureCountText_ = nullptr;
    std::vector<QToolButton*> syncButtons_;
    QMenu* popup_;
};
