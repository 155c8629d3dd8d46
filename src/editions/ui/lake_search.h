#pragma once

#include <QWidget>

#include "editions/lake_rows.h"

class QLineEdit;
class QTableView;
class QToolButton;

/// The search row and list of a lake finder, over its rows.
class TLakeSearchPanel : public QWidget {
    Q_OBJECT
public:
    TLakeSearchPanel(QWidget* parent, TLakeRows& rows);

    QTableView& List() const { return *list_; }
    QLineEdit& SearchEdit() const { return *search_; }
    /// The first selected lake; null when none is.
    const TLakeRow* SelectedLake() const;
    /// Shows the rows as the finder opens: by distance, or by name without the Distance column.
    void PrepareToShow();
    void SelectShownRow(int row);

signals:
    void SelectionChanged();
    void Chosen();

private:
    void ShowSortMark();

    TLakeRows& rows_;
    QLineEdit* search_;
    QToolButton* modes_;
    QTableView* list_;
};
