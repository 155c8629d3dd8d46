#pragma once

#include <QAbstractTableModel>

#include <array>

#include "core/ui/dialog.h"
#include "places/poi_lookup.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;
class QTreeWidget;
class TCvnPoiDetailsForm;

/// The shown results, one a row, made as they are painted. A new order or a new position keeps the rows chosen.
class TPoiResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TPoiResultModel(TPoiLookup& lookup, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void Reordering();
    void Reordered();

    TPoiLookup& lookup_;
    /// While the results are sorted again: the rows that the views hold on to, and the places on them.
    QModelIndexList held_;
    std::vector<const TCvnPOI*> heldPlaces_;
};

/// Opens databases, searches them by category or by name, shows the results with their distance and decides what
/// the map draws.
class TPoiLookupForm : public TToolWindow {
    Q_OBJECT
public:
    TPoiLookupForm(TPoiLookup& lookup, QWidget* parent);

    void OpenPoiFileDialog();
    /// Shows a place's details in the shared window.
    void ShowDetails(const TCvnPOI& poi);
    void SetDetailsWindow(TCvnPoiDetailsForm* details) { details_ = details; }

protected:
    /// Opens on the search page last used, also the one that the settings remembered from the last run.
    void showEvent(QShowEvent* event) override;
    /// A category list that loses the focus with at most one value chosen names its focused value in its edit.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void OnCreateWaypoint();
    void OnGotoLocation(const TLatLong& position);

private:
    void DatabasesChanged();
    void DatabaseChanged();
    /// After the shown results changed, the selected place's row is the one highlighted again.
    void ShowSelectedRow();
    void FieldClicked(int field);
    void FieldTyped(int field, const QString& text);
    void AllToggled(int field, bool down);
    void NameFieldClicked(int field);
    /// Offers in the second and third lists of a page the values that occur with the focused kind, or nothing when
    /// no kind has the focus.
    void FollowFocusedKind(const std::array<QListWidget*, 3>& lists, const std::array<QLineEdit*, 3>& edits);
    void NameFieldTyped(const QString& text);
    /// Chooses the first value that begins with the text, or none, without the list's own signal.
    void SelectStarting(QListWidget& list, const QString& text);
    /// The edit names the value that was clicked: the first field's focused value, or the one value chosen.
    void ShowClickedValue(int field);
    void ShowResultMenu(const QPoint& point);
    void RunCategorySearch();
    void RunNameSearch();
    void ApplyFilter(TPoiNameFilter filter);
    void FillAttributes();
    TPoiSelection Selection(int field) const;

    TPoiLookup& lookup_;
    TPoiResultModel* model_;
    QComboBox* databases_;
    QComboBox* plot_;
    QPushButton* deleteButton_;
    QTabWidget* pages_;
    std::array<QListWidget*, 3> fields_;
    std::array<QToolButton*, 3> all_;
    std::array<QLineEdit*, 3> edits_;
    std::array<QListWidget*, 3> nameFields_;
    std::array<QToolButton*, 3> nameAll_;
    std::array<QLineEdit*, 3> nameEdits_;
    QToolButton* plotButton_;
    QMenu* resultMenu_;
    QLineEdit* filter_;
    QLineEdit* name_;
    QPushButton* nameSearch_;
    QTableView* results_;
    QTreeWidget* attributes_;
    QPushButton* attachment_;
    QLabel* status_;
    /// The current database's progress texts.
    QLabel* progress_;
    TCvnPoiDetailsForm* details_ = nullptr;
    bool filling_ = false;
    bool typing_ = false;
    /// The filter that the search button applies, and that each category search keeps.
    TPoiNameFilter filterTag_ = TPoiNameFilter::None;
};
