#pragma once

#include <QIcon>

#include "core/ui/dialog.h"
#include "raster/bsb/marine_facilities.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QStatusBar;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

/// "Marine Facilities": the marinas and harbours of the charts' facility files, with distance and bearing from the
/// reference position, and a search by the services they offer.
class TCvnBSBMarineForm : public TToolWindow {
    Q_OBJECT
public:
    explicit TCvnBSBMarineForm(QWidget* parent = nullptr);
    ~TCvnBSBMarineForm() override;

    const TMarineFacilities& Model() const { return model_; }

    /// Throws EFileError when the file cannot be read.
    void LoadFacilityFile(const QString& path);
    void RemoveDuplicates();
    void Clear();
    void SetReferencePosition(double lat, double lon);

    int GetFoundFacilityCount() const { return int(model_.Found().size()); }
    /// Null out of range.
    TBSBMarine* GetFoundFacility(int index) const;
    /// Selects it in the list of the page showing.
    void SelectFacility(const TBSBMarine* facility);
    void SortByColumn(int column);

    /// The switch "Display marine facilities on chart"; a change, by the user or by `SetShownOnMap`, is told by
    /// `ShowOnMapChanged`.
    bool IsShownOnMap() const;
    void SetShownOnMap(bool shown);

signals:
    void ShowOnMapChanged(bool shown);
    void FacilityDblClicked(TBSBMarine* facility);
    /// Facilities came or went: every one that the map had is gone.
    void FacilitiesChanged();
    /// The search found another set: the map shows these facilities.
    void FoundChanged();
    /// Selected or deselected in the facilities list: its marker shows that.
    void FacilitySelected(TBSBMarine* facility, bool selected);

private:
    /// Before the model's facilities change or go.
    void LetGoOfFacilities();
    void LoadServiceIcons(const QString& folder);
    void FillLists();
    void FillItem(QTreeWidgetItem& item, const TBSBMarine& facility) const;
    void RefreshMeasures();
    /// Both lists made again in the model's order.
    void Refill();
    void Search();
    void ShowServicesOf(TBSBMarine* facility);
    void ShowDetails(const TBSBMarine* facility);
    void ShowStatus();
    TBSBMarine* FacilityOf(const QTreeWidgetItem* item) const;
    QTreeWidgetItem* ItemOf(QTreeWidget& list, const TBSBMarine* facility) const;

    TMarineFacilities model_;
    std::array<QIcon, MarineServiceCount> icons_;
    TBSBMarine* selected_ = nullptr;
    QTabWidget* pages_;
    QTreeWidget* facilitiesList_;
    QListWidget* servicesList_;
    QListWidget* otherServicesList_;
    QTreeWidget* servicesSearchList_;
    QTreeWidget* foundList_;
    QTreeWidget* filesList_;
    std::array<QLabel*, 4> details_;
    QCheckBox* showOnMap_;
    bool shownOnMap_ = true;
    QStatusBar* status_;
    QLabel* countPanel_;
    QLabel* headingPanel_;
};
