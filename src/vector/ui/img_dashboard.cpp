/*
 * Builds the panel that lists the IMG maps and sets how they are drawn and queried. Its pages all
 * work on one map list, maps_: controls write to its settings or to the chosen style set, then ask
 * for a redraw, mostly through Notify, which is silent while preview is off or an update is open.
 * A query fills features_ and the feature list, and the chosen rows become pointers from
 * maps_.SelectedResults into features_. Those pointers must be cleared before features_ changes.
 * Style sets stay in styleSets_, as the map list works with a plain pointer to one of them.
 */
#include "vector/ui/img_dashboard.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include "core/geo/great_circle.h"
#include "core/translate.h"
#include "core/ui/color_button.h"
#include "core/ui/dialog.h"
#include "core/ui/help_button.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"
#include "core/units/measurement_text.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/user_folders.h"
#include "vector/img/img_labels.h"
#include "vector/ui/custom_colours.h"

namespace {

/// A spin box whose Page Up and Page Down move by a page of its own.
class TPagedSpinBox : public QSpinBox {
public:
    TPagedSpinBox(QWidget* parent, int pageStep) : QSpinBox(parent), pageStep_(pageStep) {}

protected:
    // Qt's own page step is ten single steps, which would be 50 pixels for a step of 5 where 25 is
    // wanted. setValue keeps to the range and signals just a real change, and accepting the event
    // keeps the key from going on to the parent.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() != Qt::Key_PageUp && event->key() != Qt::Key_PageDown) return QSpinBox::keyPressEvent(event);
        setValue(value() + (event->key() == Qt::Key_PageUp ? pageStep_ : -pageStep_));
        event->accept();
    }

private:
    int pageStep_;
};

// Indexed by the detail box, from least to most detail, so the order must follow its entries:
// index 2, normal, is 1.
constexpr double DetailFactors[] = {4, 2, 1, 0.5, 0.25};
// The place of the tuning page among the tabs. It depends on the order of the addTab calls, as
// does the 3 for the features page in UpdateFeaturesShown and ListFeaturesIn.
constexpr int TuningPage = 4;
/// Half the side of the square searched about a queried point.
constexpr double QueryRadiusPixels = 32;

QString StyleFolder(const QString& root) {
    return WithTrailingSlash(root) + "Corvane/Garmin";
}

/// A feature row sorts its distance and code as numbers.
class TFeatureItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    // Distance and code are compared by the numbers kept under UserRole, since as text a code of
    // 10 would come before 9. Other columns go by the user's locale. An item outside a tree has no
    // sort column and compares by its first.
    bool operator<(const QTreeWidgetItem& other) const override {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (column == 3 || column == 4)
            return data(column, Qt::UserRole).toDouble() < other.data(column, Qt::UserRole).toDouble();
        return text(column).localeAwareCompare(other.text(column)) < 0;
    }
};

/// Ctrl+A on a list's Select All, shown on its menu and heard while the list has the focus.
void ShowSelectAllKey(QAction& action) {
    action.setShortcut(QKeySequence::SelectAll);
    action.setShortcutContext(Qt::WidgetShortcut);
}

}  // namespace

/// The map list as the Maps page shows it: name, file, folder, and a check box for visibility.
class TImgMapTableModel : public QAbstractTableModel {
public:
    // Any change of the list resets the whole model, and a reset clears the view's selection. What
    // must outlast it has to be held elsewhere, as the Selected mark of a map does for moving.
    TImgMapTableModel(TGarminMapList& maps, QObject* parent) : QAbstractTableModel(parent), maps_(maps) {
        connect(&maps, &TGarminMapList::ListChanged, this, [this] {
            beginResetModel();
            endResetModel();
        });
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : maps_.MapCount(); }
    int columnCount(const QModelIndex& = {}) const override { return 3; }
    QVariant data(const QModelIndex& index, int role) const override {
        // The view may ask for a row that the list has already lost; it gets an empty value
        // instead of reaching GetMap with a bad index.
        if (!index.isValid() || index.row() >= maps_.MapCount()) return {};
        const TGarminMapInfo& map = maps_.GetMap(index.row());
        if (role == Qt::CheckStateRole && index.column() == 0) return map.Visible ? Qt::Checked : Qt::Unchecked;
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
        switch (index.column()) {
            case 0: return map.Record.Name.isEmpty() ? BaseNameOf(map.Record.FileName) : map.Record.Name;
            case 1: return FileNameOf(map.Record.FileName);
            default: return FolderOf(map.Record.FileName);
        }
    }
    // Just the check box of the first column can be edited. The map is changed first, then the
    // view hears of it, and last the callback, so a redraw already finds the new visibility.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::CheckStateRole || index.column() != 0) return false;
        maps_.GetMap(index.row()).Visible = value.toInt() == Qt::Checked;
        emit dataChanged(index, index);
        if (OnVisibilityChanged) OnVisibilityChanged();
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags flags = QAbstractTableModel::flags(index);
        return index.column() == 0 ? flags | Qt::ItemIsUserCheckable : flags;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        const QString captions[] = {Translate("GARMIN-01010", "Name"), Translate("GARMIN-01020", "File Name"),
                                    Translate("GARMIN-01030", "Disk Folder")};
        return captions[std::clamp(section, 0, 2)];
    }

    // May be empty. MakeMapsPage sets it to Notify, so that a ticked or cleared box redraws the
    // map when preview is on.
    std::function<void()> OnVisibilityChanged;

private:
    TGarminMapList& maps_;
};

// The order matters: the pages create the boxes, lists and sliders that LoadStyleSets and the
// stored colour then fill.
TGarminImgDashboardFrame::TGarminImgDashboardFrame(QWidget* parent)
    : TDashboardFrame(Translate("GARMIN-00010", "Garmin IMG"), parent) {
    setObjectName("GarminImgDashboard");
    auto* column = new QVBoxLayout(DashPanel());
    column->setContentsMargins(2, 2, 2, 2);
    pages_ = Make<QTabWidget>(DashPanel(), "GarminImgPages");
    column->addWidget(pages_);
    pages_->addTab(MakeMapsPage(), Translate("GARMIN-01000", "Maps"));
    pages_->addTab(MakeLayersPage(), Translate("GARMIN-02000", "Layers"));
    pages_->addTab(MakeDisplayPage(), Translate("GARMIN-03000", "Display"));
    pages_->addTab(MakeFeaturesPage(), Translate("GARMIN-04000", "Features"));
    pages_->addTab(MakeTuningPage(), Translate("Img.Tuning", "Tuning"));
    // A hidden tab keeps its index, so the numbers of the pages hold whether or not this one is
    // shown.
    pages_->setTabVisible(TuningPage, false);
    // The tuning page shows itself only to those who know to ask.
    addAction(MakeAction(this, "ShowImgTuning", Translate("Img.ShowTuning", "Show Tuning Page"), {}, [this] {
        pages_->setTabVisible(TuningPage, !pages_->isTabVisible(TuningPage));
        if (pages_->isTabVisible(TuningPage)) pages_->setCurrentIndex(TuningPage);
    }));
    // The action just added is the last in the list. Its shortcut is heard while the focus is
    // anywhere within the panel.
    actions().back()->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T));
    actions().back()->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Connected after the tabs are in, because adding the first tab to a QTabWidget already
    // changes the current page.
    connect(pages_, &QTabWidget::currentChanged, this, &TGarminImgDashboardFrame::UpdateFeaturesShown);

    popup_ = Make<QMenu>(this, "GarminImgPopup");
    popup_->addAction(MakeAction(this, "ListNearbyImgFeatures",
                                 Translate("GARMIN-10000", "List Nearby Garmin IMG Features"), ToolIcon("scan-search"),
                                 [this] { ListNearbyFeatures(); }));
    connect(&maps_, &TGarminMapList::MapFailed, this, [](const QString& path, const QString& message) {
        // After the paint that met it, which must not wait on a message box.
        QMetaObject::invokeMethod(
            qApp, [path, message] { ShowErrorBox(path + "\n" + message); }, Qt::QueuedConnection);
    });
    LoadStyleSets();
    // The stored colour is the user's: read it, and store only what the user changes.
    colorButton_->setProperty("Loading", true);
    // One stored ARGB number feeds two controls: 0x80FF0000 makes the button red and sets slider 5
    // to 128. UpdateBackground puts the two together again.
    const QColor stored = QColor::fromRgba(QRgb(ImgBackground.Get()));
    colorButton_->SetColor(QColor(stored.red(), stored.green(), stored.blue()));
    sliders_[5]->setValue(stored.alpha());
    colorButton_->setProperty("Loading", false);
    // The handlers kept still while Loading was set, so the values are carried to maps_ here, once
    // and without storing them.
    UpdateBackground(false);
}

// SelectedResults points into features_, so the pointers go first, before the members are
// destroyed.
TGarminImgDashboardFrame::~TGarminImgDashboardFrame() {
    maps_.SelectedResults.clear();
    maps_.CloseMapFiles();
}

// Every button made here shows and switches the one preview state. It listens to clicked, which
// setChecked does not emit, so SetSynchronized can update all the buttons without being called
// again by them.
QToolButton* TGarminImgDashboardFrame::MakeSyncButton(QWidget* parent, const QString& name) {
    auto* button = Make<QToolButton>(parent, name);
    button->setIcon(ToolIcon("eye"));
    button->setToolTip(Translate("GARMIN-01050", "Preview Changes"));
    button->setCheckable(true);
    button->setChecked(synchronized_);
    connect(button, &QToolButton::clicked, this, [this](bool on) { SetSynchronized(on); });
    syncButtons_.push_back(button);
    return button;
}

// The model is set before anything uses selectionModel, because the view gets a new selection
// model with it and a connection to an earlier one would hear nothing.
QWidget* TGarminImgDashboardFrame::MakeMapsPage() {
    auto* page = Make<QWidget>(this, "GarminMapsPage");
    auto* layout = new QVBoxLayout(page);
    mapModel_ = new TImgMapTableModel(maps_, this);
    mapModel_->OnVisibilityChanged = [this] { Notify(); };
    mapList_ = Make<QTreeView>(page, "GarminMapList");
    mapList_->setModel(mapModel_);
    mapList_->setRootIsDecorated(false);
    mapList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    mapList_->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(mapList_, &QTreeView::doubleClicked, this,
            [this](const QModelIndex& index) { emit OnShowArea(maps_.GetMap(index.row()).RecordBox()); });
    layout->addWidget(mapList_);
    auto* tools = new QHBoxLayout;
    // The work runs inside ReportErrors, and each button keeps its own copy of the function, so
    // the local lambdas may go out of scope when the page is made.
    const auto addTool = [&](const QString& name, const QString& icon, const QString& tip, std::function<void()> run) {
        auto* button = Make<QToolButton>(page, name);
        button->setIcon(ToolIcon(icon));
        button->setToolTip(tip);
        connect(button, &QToolButton::clicked, this, [run] { ReportErrors(run); });
        tools->addWidget(button);
    };
    // A selection knows row numbers, not maps. It is therefore copied to the Selected marks, which
    // travel with the maps, and read back after the move: a map that goes from row 2 to row 1 is
    // found by its mark and selected there.
    const auto move = [this](bool up) {
        for (int i = 0; i < maps_.MapCount(); ++i)
            maps_.GetMap(i).Selected = mapList_->selectionModel()->isRowSelected(i, {});
        maps_.MoveSelected(up);
        for (int i = 0; i < maps_.MapCount(); ++i) {
            if (maps_.GetMap(i).Selected)
                mapList_->selectionModel()->select(mapModel_->index(i, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    };
    tools->addWidget(MakeSyncButton(page, "GarminMapsSync"));
    addTool("MoveMapsUp", "arrow-up", Translate("GARMIN-01060", "Move Selected Maps Up"), [move] { move(true); });
    addTool("MoveMapsDown", "arrow-down", Translate("GARMIN-01070", "Move Selected Maps Down"),
            [move] { move(false); });
    addTool("UploadMaps", "file-output", Translate("GARMIN-10090", "Upload Selected Maps To GPS"),
            [this] { UploadSelected(); });
    addTool("GarminMapsHelp", "circle-help", Translate("GARMIN-01040", "Help"), [] { ShowHelp(6010); });
    SetHelpContext(*this, 6010);
    tools->addStretch();
    layout->addLayout(tools);
    mapList_->addAction(MakeAction(mapList_, "SelectAllMaps", Translate("GARMIN-10010", "Select All"), {},
                                   [this] { mapList_->selectAll(); }));
    ShowSelectAllKey(*mapList_->actions().back());
    mapList_->addAction(
        MakeAction(mapList_, "GoToMap", Translate("GARMIN-10030", "Go To Map"), ToolIcon("focus"), [this] {
            const auto selected = SelectedMaps();
            if (!selected.empty()) emit OnShowArea(selected.front()->RecordBox());
        }));
    // One visible map among the selected is enough for the action to hide them all; they are shown
    // just when none is visible. With one of three visible, the first use hides it and the second
    // shows all three. The maps are changed without the model's setData, so the repaint and Notify
    // are called here.
    QAction* visible = MakeAction(mapList_, "MapsVisible", Translate("GARMIN-10020", "Visible"), {}, [this] {
        const auto selected = SelectedMaps();
        const bool anyVisible = std::ranges::any_of(selected, &TGarminMapInfo::Visible);
        for (TGarminMapInfo* map : selected) map->Visible = !anyVisible;
        mapList_->viewport()->update();
        Notify();
    });
    visible->setCheckable(true);
    mapList_->addAction(visible);
    // Singular until two maps are selected.
    QAction* up = MakeAction(mapList_, "MoveMapsUpItem", Translate("GARMIN-10040", "Move Map Up"), ToolIcon("arrow-up"),
                             [move] { move(true); });
    QAction* down = MakeAction(mapList_, "MoveMapsDownItem", Translate("GARMIN-10060", "Move Map Down"),
                               ToolIcon("arrow-down"), [move] { move(false); });
    mapList_->addAction(up);
    mapList_->addAction(down);
    mapList_->addAction(MakeAction(mapList_, "UploadToGps", Translate("GARMIN-10080", "Upload To GPS"),
                                   ToolIcon("file-output"), [this] { UploadSelected(); }));
    // The entries follow the selection, as the menu opens.
    connect(mapList_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, visible, up, down] {
        const auto selected = SelectedMaps();
        // Ticked under the same condition that makes the action hide maps: at least one selected
        // map is visible.
        visible->setChecked(std::ranges::any_of(selected, &TGarminMapInfo::Visible));
        const bool several = selected.size() > 1;
        up->setText(several ? Translate("GARMIN-10050", "Move Maps Up") : Translate("GARMIN-10040", "Move Map Up"));
        down->setText(several ? Translate("GARMIN-10070", "Move Maps Down")
                              : Translate("GARMIN-10060", "Move Map Down"));
        up->setEnabled(!selected.empty());
        down->setEnabled(!selected.empty());
    });
    return page;
}

// The prefix keeps object names apart: "GarminLayers" yields "GarminLayersSync" and
// "GarminLayersHelp". The layout has no parent until the caller adds it to its own.
QHBoxLayout* TGarminImgDashboardFrame::MakePageTools(QWidget* page, const QString& prefix) {
    auto* tools = new QHBoxLayout;
    tools->addWidget(MakeSyncButton(page, prefix + "Sync"));
    // The help of the panel, whichever page asks.
    auto* help = Make<QToolButton>(page, prefix + "Help");
    help->setIcon(ToolIcon("circle-help"));
    help->setToolTip(Translate("GARMIN-01040", "Help"));
    connect(help, &QToolButton::clicked, this, [] { ShowHelp(6010); });
    tools->addWidget(help);
    tools->addStretch();
    return tools;
}

QWidget* TGarminImgDashboardFrame::MakeLayersPage() {
    auto* pane = Make<QWidget>(this, "GarminLayersPane");
    auto* column = new QVBoxLayout(pane);
    auto* page = Make<QTabWidget>(pane, "GarminLayersPage");
    column->addWidget(page);
    column->addLayout(MakePageTools(pane, "GarminLayers"));
    const QString captions[] = {Translate("GARMIN-02010", "Areas"), Translate("GARMIN-02020", "Lines"),
                                Translate("GARMIN-02030", "Points")};
    const char* names[] = {"AreaLayers", "LineLayers", "PointLayers"};
    // The tab number is also the feature kind: FillLayerLists compares it with int(info.Kind).
    // Captions, names and lists must stay in the order areas, lines, points.
    for (int kind = 0; kind < 3; ++kind) {
        QTreeWidget* list = layerLists_[kind] = Make<QTreeWidget>(page, names[kind]);
        list->setRootIsDecorated(false);
        list->setHeaderLabels({Translate("GARMIN-02040", "Description")});
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // itemChanged comes for changes made by code as well as by the user, which is why
        // FillLayerLists blocks the list's signals while it builds rows.
        connect(list, &QTreeWidget::itemChanged, this,
                [this, list](QTreeWidgetItem* item) { LayerChecked(*list, list->indexOfTopLevelItem(item)); });
        list->setContextMenuPolicy(Qt::ActionsContextMenu);
        list->addAction(MakeAction(list, QString(names[kind]) + "SelectAll", Translate("GARMIN-10010", "Select All"),
                                   {}, [list] { list->selectAll(); }));
        ShowSelectAllKey(*list->actions().back());
        // True for an empty selection too. The entry is then ticked, and using it changes nothing
        // because there is no item to go through.
        const auto allShown = [list] {
            return std::ranges::all_of(list->selectedItems(),
                                       [](QTreeWidgetItem* item) { return item->checkState(0) == Qt::Checked; });
        };
        QAction* visible = MakeAction(list, QString(names[kind]) + "Visible", Translate("GARMIN-10020", "Visible"), {},
                                      [list, allShown] {
                                          // Decided once before the loop. With two shown layers,
                                          // unticking the first would make allShown false, and a
                                          // fresh answer would tick the second again. A selection
                                          // of one shown and one hidden layer becomes all shown.
                                          const bool hide = allShown();
                                          for (QTreeWidgetItem* item : list->selectedItems())
                                              item->setCheckState(0, hide ? Qt::Unchecked : Qt::Checked);
                                      });
        // Ticked unless a selected layer is hidden.
        visible->setCheckable(true);
        const auto showState = [visible, allShown] { visible->setChecked(allShown()); };
        connect(list, &QTreeWidget::itemSelectionChanged, visible, showState);
        connect(list, &QTreeWidget::itemChanged, visible, showState);
        list->addAction(visible);
        page->addTab(list, captions[kind]);
    }
    return pane;
}

// The detail box and the sliders get their first values before they are connected, so building the
// page asks for no redraw.
QWidget* TGarminImgDashboardFrame::MakeDisplayPage() {
    auto* page = Make<QWidget>(this, "GarminDisplayPage");
    auto* layout = new QVBoxLayout(page);
    auto* profile = Make<QGroupBox>(page, "ProfileGroup", Translate("GARMIN-03010", "Profile"));
    auto* profileForm = new QFormLayout(profile);
    styleBox_ = Make<QComboBox>(profile, "StyleSetBox");
    connect(styleBox_, &QComboBox::currentIndexChanged, this, [this](int index) { UseStyleSet(index); });
    detailBox_ = Make<QComboBox>(profile, "DetailBox");
    detailBox_->addItems({Translate("Img.LeastDetail", "Least Detail"), Translate("Img.LessDetail", "Less Detail"),
                          Translate("Img.NormalDetail", "Normal Detail"), Translate("Img.MoreDetail", "More Detail"),
                          Translate("Img.MostDetail", "Most Detail")});
    detailBox_->setCurrentIndex(2);
    connect(detailBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
        maps_.Settings.DetailFactor = DetailFactors[std::clamp(index, 0, 4)];
        Notify();
    });
    profileForm->addRow(styleBox_);
    profileForm->addRow(detailBox_);
    layout->addWidget(profile);

    auto* background = Make<QGroupBox>(page, "BackgroundGroup", Translate("GARMIN-03200", "Background"));
    auto* backgroundRow = new QHBoxLayout(background);
    colorButton_ = Make<TColorButton>(background, "BackgroundColorButton");
    colorButton_->setText(Translate("GARMIN-03210", "Color"));
    colorButton_->setToolTip(Translate("GARMIN-03210", "Color"));
    connect(colorButton_, &TColorButton::ColorChanged, this, [this] {
        if (!colorButton_->property("Loading").toBool()) UpdateBackground(true);
    });
    // The custom colours of the background's dialog are kept under the panel's own settings key.
    KeepCustomColours(*colorButton_, AppSettings("GarminImg"));
    worldBox_ = Make<QCheckBox>(background, "WorldBox", Translate("GARMIN-03220", "World"));
    worldBox_->setChecked(true);
    connect(worldBox_, &QCheckBox::toggled, this, [this] { Notify(); });
    backgroundRow->addWidget(colorButton_);
    backgroundRow->addWidget(worldBox_);
    backgroundRow->addStretch();
    layout->addWidget(background);

    auto* transparency = Make<QGroupBox>(page, "TransparencyGroup", Translate("GARMIN-03020", "Transparency"));
    auto* form = new QFormLayout(transparency);
    // The order of these rows gives the indexes of sliders_ their meaning, on which
    // UpdateBackground, SetOverlayDefaults and the constructor rely: 0 master, 1 areas, 2 lines, 3
    // points, 4 text, 5 background.
    const std::pair<QString, QString> rows[] = {
        {Translate("GARMIN-03030", "Master"), Translate("GARMIN-03040", "Master Transparency")},
        {Translate("GARMIN-03050", "Areas"), Translate("GARMIN-03060", "Area Transparency")},
        {Translate("GARMIN-03070", "Lines"), Translate("GARMIN-03080", "Line Transparency")},
        {Translate("GARMIN-03090", "Points"), Translate("GARMIN-03100", "Point Transparency")},
        {Translate("GARMIN-03110", "Text"), Translate("GARMIN-03120", "Text Transparency")},
        {Translate("GARMIN-03130", "Back"), Translate("GARMIN-03140", "Background Transparency")},
    };
    for (int i = 0; i < 6; ++i) {
        QSlider* slider = sliders_[i] =
            Make<QSlider>(transparency, QString("TransparencySlider%1").arg(i), Qt::Horizontal);
        slider->setRange(0, 255);
        // Set before the connection below: the handler ends in UpdateBackground, which reads all
        // six sliders while the later ones do not exist yet. For the background 255 is opaque and
        // 0 clear, as the value is used directly as alpha.
        slider->setValue(255);
        slider->setToolTip(rows[i].second);
        connect(slider, &QSlider::valueChanged, this, [this] {
            if (!colorButton_->property("Loading").toBool()) UpdateBackground(true);
        });
        form->addRow(rows[i].first, slider);
    }
    layout->addWidget(transparency);
    layout->addStretch();
    layout->addLayout(MakePageTools(page, "GarminDisplay"));
    return page;
}

// The list can be sorted by any column, so a row's number says nothing about its feature. Each
// item carries the feature's index in features_ under UserRole of column 0, and the handlers go by
// that.
QWidget* TGarminImgDashboardFrame::MakeFeaturesPage() {
    auto* page = Make<QWidget>(this, "GarminFeaturesPage");
    auto* layout = new QVBoxLayout(page);
    featureList_ = Make<QTreeWidget>(page, "GarminFeatureList");
    featureList_->setRootIsDecorated(false);
    featureList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    featureList_->setHeaderLabels({Translate("Img.Feature", "Feature"), Translate("Img.Map", "Map"),
                                   Translate("Img.Type", "Type"), Translate("Img.Distance", "Distance"),
                                   Translate("Img.Code", "Code")});
    featureList_->setColumnHidden(4, !ImgShowCodes.Get());
    featureList_->setSortingEnabled(true);
    featureList_->sortByColumn(3, Qt::AscendingOrder);
    connect(featureList_, &QTreeWidget::itemSelectionChanged, this, [this] { FeatureSelectionChanged(); });
    connect(featureList_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        const int index = item->data(0, Qt::UserRole).toInt();
        if (index >= 0 && index < int(features_.size())) emit OnShowPosition(features_[index].GetCentre());
    });
    layout->addWidget(featureList_);
    auto* tools = new QHBoxLayout;
    // This is one more preview button with another icon and tip: pressing it also switches the
    // preview on the other pages, because SetSynchronized ties highlighting to that state.
    QToolButton* highlight = MakeSyncButton(page, "HighlightFeatures");
    highlight->setIcon(ToolIcon("scan-search"));
    highlight->setToolTip(Translate("Img.Highlight", "Highlight Features"));
    tools->addWidget(highlight);
    tools->addStretch();
    layout->addLayout(tools);
    return page;
}

QWidget* TGarminImgDashboardFrame::MakeTuningPage() {
    auto* page = Make<QWidget>(this, "GarminTuningPage");
    auto* form = new QFormLayout(page);
    TImgDrawSettings& settings = maps_.Settings;
    auto* limit = Make<QSpinBox>(page, "OpenFileLimit");
    limit->setRange(1, 1000);
    limit->setValue(settings.OpenFileLimit);
    // The file limit and the smallest map size are just stored and count from the next drawing on.
    // The label and level switches below emit OnChange themselves and so redraw even with preview
    // off.
    connect(limit, &QSpinBox::valueChanged, this, [this](int value) { maps_.Settings.OpenFileLimit = value; });
    form->addRow(Translate("Img.OpenFileLimit", "Open files at most"), limit);
    // Steps of 5 pixels, pages of 25.
    auto* size = new TPagedSpinBox(page, 25);
    size->setObjectName("MinimumMapSize");
    size->setRange(0, 10000);
    size->setSingleStep(5);
    size->setSuffix(Translate("Img.Pixels", " px"));
    size->setValue(settings.MinimumSize);
    connect(size, &QSpinBox::valueChanged, this, [this](int value) { maps_.Settings.MinimumSize = value; });
    form->addRow(Translate("Img.MinimumSize", "Smallest map drawn"), size);
    auto* outline = Make<QCheckBox>(page, "OutlineLabels", Translate("Img.OutlineLabels", "Outline labels"));
    outline->setChecked(settings.OutlineLabels);
    connect(outline, &QCheckBox::toggled, this, [this](bool on) {
        maps_.Settings.OutlineLabels = on;
        emit OnChange();
    });
    form->addRow(outline);
    auto* force = Make<QCheckBox>(page, "ForceLevel", Translate("Img.ForceLevel", "Force level"));
    force->setChecked(settings.ForceLevel);
    auto* level = Make<QSpinBox>(page, "ForcedLevel");
    level->setRange(0, TGarminImgFile::LevelCount - 1);
    level->setValue(settings.ForcedLevel);
    connect(force, &QCheckBox::toggled, this, [this](bool on) {
        maps_.Settings.ForceLevel = on;
        emit OnChange();
    });
    connect(level, &QSpinBox::valueChanged, this, [this](int value) {
        maps_.Settings.ForcedLevel = value;
        // A level chosen while forcing is off is remembered but changes nothing on the map, so no
        // redraw is asked for.
        if (maps_.Settings.ForceLevel) emit OnChange();
    });
    form->addRow(force, level);
    openFilesText_ = Make<QLabel>(page, "OpenFileCount");
    featureCountText_ = Make<QLabel>(page, "FeatureCount");
    form->addRow(openFilesText_);
    form->addRow(featureCountText_);
    const auto showOpenFiles = [this] {
        openFilesText_->setText(Translate("Img.OpenFiles", "Open Files: ") + QString::number(maps_.OpenFileCount()));
    };
    showOpenFiles();
    // The count is read anew after each pass over the maps, since drawing is what opens files.
    connect(&maps_, &TGarminMapList::PassDone, this, showOpenFiles);
    return page;
}

// An update is opened on the panel and on the map list together, so each call needs its EndUpdate
// or both stay held. Meanwhile Notify emits nothing.
void TGarminImgDashboardFrame::BeginUpdate() {
    TDashboardFrame::BeginUpdate();
    maps_.BeginUpdate();
}

void TGarminImgDashboardFrame::EndUpdate() {
    TDashboardFrame::EndUpdate();
    maps_.EndUpdate();
}

bool TGarminImgDashboardFrame::WorldVisible() const {
    return worldBox_->isChecked();
}

// Leaves out the alpha, which the background slider holds, and so returns an opaque colour.
QColor TGarminImgDashboardFrame::BackgroundColor() const {
    const QColor color = colorButton_->Color();
    return {color.red(), color.green(), color.blue()};
}

// Areas at about half strength and a clear background let what lies beneath show through. As
// overlay_ is set, later changes by the user are not stored either. Loading silences the colour
// and slider handlers, which would otherwise run UpdateBackground once per control.
void TGarminImgDashboardFrame::SetOverlayDefaults() {
    overlay_ = true;
    colorButton_->setProperty("Loading", true);
    sliders_[1]->setValue(127);
    sliders_[5]->setValue(0);
    worldBox_->setChecked(false);
    colorButton_->setProperty("Loading", false);
    // The overlay's own defaults are never stored over the user's colour.
    UpdateBackground(false);
}

void TGarminImgDashboardFrame::UpdateBackground(bool storeIt) {
    TImgDrawSettings& settings = maps_.Settings;
    settings.Master = sliders_[0]->value();
    settings.Areas = sliders_[1]->value();
    settings.Lines = sliders_[2]->value();
    settings.Points = sliders_[3]->value();
    settings.Text = sliders_[4]->value();
    QColor color = colorButton_->Color();
    color.setAlpha(sliders_[5]->value());
    // An unchanged background ends the call just when nothing is to be stored. A user who moves
    // the areas slider leaves the colour as it was, yet storeIt is true and the change still
    // reaches Notify.
    if (maps_.BackgroundColor == color.rgba() && !storeIt) return;
    maps_.BackgroundColor = color.rgba();
    // The setting holds an int, so an opaque colour is stored as a negative number, such as
    // -16777216 for black; the constructor casts it back. An equal value is not written again.
    if (storeIt && !overlay_ && ImgBackground.Get() != int(color.rgba())) ImgBackground.Set(int(color.rgba()));
    Notify();
}

// Null as long as no style set is chosen; callers check for it.
const TCvnGarminResources* TGarminImgDashboardFrame::Resources() const {
    return styleSet_ >= 0 ? styleSets_[styleSet_].get() : nullptr;
}

// Entry i of the box must be set i of styleSets_, so both grow together, and a file that fails to
// load is left out of both. Signals are blocked because the first entry would already select
// itself, and so UseStyleSet is called by hand at the end.
void TGarminImgDashboardFrame::LoadStyleSets() {
    const QSignalBlocker quiet(styleBox_);
    auto builtIn = std::make_unique<TCvnGarminResources>();
    builtIn->LoadFromXml(DefaultImgStylesXml());
    const QString builtInName = "Default";
    builtIn->Name = builtInName;
    styleBox_->addItem(Translate("Img.DefaultStyles", "Default"));
    styleSets_.push_back(std::move(builtIn));
    // The all-users sets leave out the names already in the box, the built-in one's among them.
    QStringList seen{styleBox_->itemText(0), builtInName};
    // The user's own folder comes first, so a name found in both is taken from there. If the
    // user's file does not load, its name is not marked as seen and the all-users file of that
    // name still gets its chance.
    for (const QString& root : {GetAppDataFolder(), GetCommonAppDataFolder()}) {
        const bool common = root == GetCommonAppDataFolder();
        for (const QString& path : FindFiles(StyleFolder(root), "*.*")) {
            const QString name = BaseNameOf(path);
            if (common && seen.contains(name, Qt::CaseInsensitive)) continue;
            auto styles = std::make_unique<TCvnGarminResources>();
            try {
                styles->LoadFromFile(path);
            } catch (const ECorvane&) {
                continue;
            }
            seen << name;
            styleBox_->addItem(name);
            styleSets_.push_back(std::move(styles));
        }
    }
    styleBox_->setCurrentIndex(0);
    UseStyleSet(0);
}

// The box reports -1 when it has no entry, which is ignored here. maps_ receives a plain pointer:
// the set is held by a unique_ptr, so its address stays the same even if the vector grows.
void TGarminImgDashboardFrame::UseStyleSet(int index) {
    if (index < 0 || index >= int(styleSets_.size())) return;
    styleSet_ = index;
    maps_.SetResources(styleSets_[index].get());
    FillLayerLists();
    Notify();
}

// Codes whose texts differ at most in case share one row, which lists their positions in CodeInfos
// under UserRole. If codes 3 and 7 both read "Park", one row holds 3 and 7, and ticking it
// switches both. The spelling met first is the one displayed.
void TGarminImgDashboardFrame::FillLayerLists() {
    const TCvnGarminResources* resources = Resources();
    for (QTreeWidget* list : layerLists_) {
        const QSignalBlocker quiet(list);
        list->clear();
    }
    if (!resources) return;
    for (int kind = 0; kind < 3; ++kind) {
        QTreeWidget* list = layerLists_[kind];
        const QSignalBlocker quiet(list);
        std::map<QString, QTreeWidgetItem*> byText;
        const auto& codes = resources->CodeInfos();
        for (int i = 0; i < int(codes.size()); ++i) {
            const TCvnGarminCodeInfo& info = codes[i];
            if (int(info.Kind) != kind) continue;
            const QString text = ImgCodeText(info);
            // A reference into the map: assigning the new row below also records it for the next
            // code with this text.
            QTreeWidgetItem*& item = byText[text.toLower()];
            if (!item) {
                item = new QTreeWidgetItem(list, {text});
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            }
            QVariantList entries = item->data(0, Qt::UserRole).toList();
            entries << i;
            item->setData(0, Qt::UserRole, entries);
            item->setCheckState(0, info.Visible ? Qt::Checked : Qt::Unchecked);
        }
        list->sortItems(0, Qt::AscendingOrder);
    }
}

void TGarminImgDashboardFrame::LayerChecked(QTreeWidget& list, int row) {
    QTreeWidgetItem* item = list.topLevelItem(row);
    auto* resources = styleSet_ >= 0 ? styleSets_[styleSet_].get() : nullptr;
    if (!item || !resources) return;
    const bool visible = item->checkState(0) == Qt::Checked;
    const QVariantList entries = item->data(0, Qt::UserRole).toList();
    // itemChanged does not say what changed. A check state equal to the visibility of the row's
    // first code means there is nothing to do, and the redraw is spared. A row of -1 has already
    // ended above with a null item.
    if (entries.isEmpty() || resources->CodeInfos()[entries.front().toInt()].Visible == visible) return;
    for (const QVariant& entry : entries) resources->CodeInfos()[entry.toInt()].Visible = visible;
    Notify();
}

// Runs on each change of page and whenever the panel is shown or hidden. It emits OnChange
// directly, past the preview switch, but only if features are chosen, since without them the
// picture would stay the same.
void TGarminImgDashboardFrame::UpdateFeaturesShown() {
    // A panel that is closed shows no page: the shade of the chosen features goes with it.
    const bool shown = isVisible() && pages_->currentIndex() == 3;
    if (maps_.Settings.FeaturesShown == shown) return;
    maps_.Settings.FeaturesShown = shown;
    if (!maps_.SelectedResults.empty()) emit OnChange();
}

void TGarminImgDashboardFrame::showEvent(QShowEvent* event) {
    TDashboardFrame::showEvent(event);
    UpdateFeaturesShown();
}

// The widget no longer counts as visible when Qt delivers this event, so UpdateFeaturesShown sees
// the panel as closed.
void TGarminImgDashboardFrame::hideEvent(QHideEvent* event) {
    TDashboardFrame::hideEvent(event);
    UpdateFeaturesShown();
}

// The gate for changes that are a matter of preview. What must show at once whatever the preview
// state emits OnChange directly instead.
void TGarminImgDashboardFrame::Notify() {
    if (synchronized_ && !IsUpdating()) emit OnChange();
}

// Switching on always redraws, which brings in the changes that Notify held back. Switching off
// needs a redraw just while the features page is shown, where the highlight has to disappear.
void TGarminImgDashboardFrame::SetSynchronized(bool on) {
    synchronized_ = on;
    maps_.Settings.Highlight = on;
    for (QToolButton* button : syncButtons_) button->setChecked(on);
    if (on || maps_.Settings.FeaturesShown) emit OnChange();
}

// Returned in list order, not in the order of selecting. The pointers lead into maps_ and must not
// be kept across a change of the list.
std::vector<TGarminMapInfo*> TGarminImgDashboardFrame::SelectedMaps() const {
    std::vector<TGarminMapInfo*> selected;
    for (int i = 0; i < maps_.MapCount(); ++i) {
        if (mapList_->selectionModel()->isRowSelected(i, {}))
            selected.push_back(&const_cast<TGarminMapList&>(maps_).GetMap(i));
    }
    return selected;
}

// The callback receives copies of the records, from the top of the list down. Nothing happens
// without a selection or a callback.
void TGarminImgDashboardFrame::UploadSelected() {
    std::vector<TCvnMapInfo> records;
    for (const TGarminMapInfo* map : SelectedMaps()) records.push_back(map->Record);
    if (!records.empty() && OnUpload) OnUpload(records);
}

void TGarminImgDashboardFrame::UploadAll() {
    std::vector<TCvnMapInfo> records;
    for (int i = 0; i < maps_.MapCount(); ++i) records.push_back(maps_.GetMap(i).Record);
    if (!records.empty() && OnUpload) OnUpload(records);
}

// Lists what lies about the query position. Without a position, or without both conversions
// between screen and ground, it falls back on the area that OnGetQueryArea supplies. A position
// that has no point on the screen leaves the list as it is.
void TGarminImgDashboardFrame::ShowQueryResult() {
    if (!HasQueryPosition() || !OnPositionToScreen || !OnScreenToPosition) return ListNearbyFeatures();
    const TLatLong position = GetQueryPosition();
    const std::optional<QPointF> point = OnPositionToScreen(position);
    if (!point) return;
    // The square of the query radius about the point, as a click in the view would give it.
    TQueryArea area{position, 0, 0, LatLongBoxOfPoint(position)};
    // Counted along both axes, so a corner lies 32 * sqrt(2), about 45.25 pixels, from the point.
    // If the farthest corner is 4525 metres away, a pixel is 100 metres and the scale comes to 100
    // * 96 / 0.0254, about 377,953.
    const double reach = QueryRadiusPixels;
    for (const QPointF direction : {QPointF(-1, -1), QPointF(-1, 1), QPointF(1, 1), QPointF(1, -1)}) {
        const TLatLong corner = OnScreenToPosition(*point + direction * reach);
        // A corner beyond the map has no position and is left out; box and radius then follow from
        // the others.
        if (!IsValidLatLong(corner)) continue;
        ExtendLatLongBox(area.Box, corner);
        area.Radius = std::max(area.Radius, SolveGeodesic(position, corner).Distance);
    }
    // Ground metres over screen metres, at 96 pixels an inch.
    area.Scale = area.Radius / (reach * std::sqrt(2.0)) * 96 / 0.0254;
    ListFeaturesIn(area);
}

// Without a callback or an area, the features listed before stay in place.
void TGarminImgDashboardFrame::ListNearbyFeatures() {
    if (!OnGetQueryArea) return;
    if (const std::optional<TQueryArea> area = OnGetQueryArea()) ListFeaturesIn(*area);
}

void TGarminImgDashboardFrame::ListFeaturesIn(const TQueryArea& queried) {
    const TQueryArea* area = &queried;
    // The page is changed first, while the old selection still points to living features, because
    // this can emit OnChange. SelectedResults is emptied next, and features_ after it.
    pages_->setCurrentIndex(3);
    maps_.SelectedResults.clear();
    features_.clear();
    const TCvnGarminResources* resources = Resources();
    std::vector<QTreeWidgetItem*> rows;
    maps_.QueryMaps(area->Position, area->Radius, area->Box, area->Scale,
                    [&](const TGarminMapInfo& map, const TCvnGarminQuery& query) {
                        for (const TCvnGarminQueryObject& result : query.Results) {
                            const QString text =
                                result.Kind == TImgKind::Area   ? AreaLabelText(result.Code, result.Label)
                                : result.Kind == TImgKind::Line ? LineLabelText(result.Code, result.Label)
                                                                : PointLabelText(result.Code, result.Label);
                            // A feature without a text gets no row and no place in features_, so
                            // it is missing from the feature count as well.
                            if (text.trimmed().isEmpty()) continue;
                            const TCvnGarminCodeInfo* info =
                                resources ? resources->FindCodeInfo(result.Kind, result.Code) : nullptr;
                            auto* item = new TFeatureItem(QStringList{
                                text, map.Record.Name.isEmpty() ? BaseNameOf(map.Record.FileName) : map.Record.Name,
                                info ? ImgCodeText(*info) : Translate("Img.Unknown", "Unknown"),
                                FormatDistance(result.Distance), QString::number(result.Code)});
                            // Taken before the push_back, so it is the index this result is about
                            // to have. An index stays good while features_ grows; a pointer would
                            // not, which is why SelectedResults is filled only after the query.
                            item->setData(0, Qt::UserRole, int(features_.size()));
                            item->setData(3, Qt::UserRole, result.Distance);
                            item->setData(4, Qt::UserRole, result.Code);
                            features_.push_back(result);
                            rows.push_back(item);
                        }
                    });
    // Clearing and selecting would each run FeatureSelectionChanged, on a half-built list. The
    // signals stay blocked and it is called once at the end.
    const QSignalBlocker quiet(featureList_);
    featureList_->clear();
    featureList_->addTopLevelItems(QList<QTreeWidgetItem*>(rows.begin(), rows.end()));
    for (int c = 0; c < featureList_->columnCount(); ++c) featureList_->resizeColumnToContents(c);
    // Searched by distance because the user may have sorted the list by another column, so its top
    // row need not be the nearest. Of equal distances the one found first wins.
    QTreeWidgetItem* nearest = nullptr;
    for (QTreeWidgetItem* row : rows) {
        if (!nearest || row->data(3, Qt::UserRole).toDouble() < nearest->data(3, Qt::UserRole).toDouble())
            nearest = row;
    }
    if (nearest) nearest->setSelected(true);
    featureCountText_->setText(Translate("Img.FeatureCount", "Feature Count: ") + QString::number(rows.size()));
    FeatureSelectionChanged();
}

// Rebuilds the pointers from the selected rows. They stay good until the next query empties
// features_, which clears them beforehand. A redraw follows just with highlighting on, as the
// choice is not drawn without it.
void TGarminImgDashboardFrame::FeatureSelectionChanged() {
    maps_.SelectedResults.clear();
    for (const QTreeWidgetItem* item : featureList_->selectedItems()) {
        const int index = item->data(0, Qt::UserRole).toInt();
        if (index >= 0 && index < int(features_.size())) maps_.SelectedResults.push_back(&features_[index]);
    }
    if (maps_.Settings.Highlight) emit OnChange();
}
