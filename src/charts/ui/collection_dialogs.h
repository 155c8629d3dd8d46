#pragma once

#include "charts/engine/s57_map_info.h"
#include "core/ui/dialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class TCvnIntEdit;
class TCvnMapInfo;
class TS57;

/// Adds charts to a collection, removes them and sets the scales at which they show.
class TS57EditDialog : public TDialog {
public:
    /// Throws when the record's charts cannot be listed.
    TS57EditDialog(QWidget* parent, TCvnMapInfo& record);

    /// Shows the dialog. True when it was closed with OK; changes are then in the record.
    bool EditCollection() { return Execute(); }

protected:
    void Apply() override;

private:
    void AddToolBar();
    void AddList();
    void AddLimits();
    void List(const TS57& engine);
    void ShowRow(int row);
    std::vector<int> SelectedRows() const;
    void ShowSelection();
    /// Writes one value to the selected charts, whose other values may well differ.
    template <class T>
    void SetForSelected(T TS57MapInfo::*field, T value);
    void Collect(TS57& engine) const;
    void AddCharts();
    void DeleteCharts();

    TCvnMapInfo& record_;
    /// One for each row.
    std::vector<TS57MapInfo> charts_;
    bool modified_ = false;
    QAction* delete_;
    QTreeWidget* list_;
    QWidget* limits_;
    QLabel* chartName_;
    TCvnIntEdit* displayScale_;
    TCvnIntEdit* maxScale_;
    QCheckBox* alwaysDisplay_;
};

class TS57NameDialog : public TDialog {
public:
    explicit TS57NameDialog(QWidget* parent, const QString& name = {});

    /// The given name until OK is pressed.
    const QString& CollectionName() const { return name_; }

protected:
    void Apply() override;

private:
    QString name_;
    QLineEdit* edit_;
};
