#pragma once

#include "charts/engine/enc_query.h"
#include "core/ui/dialog.h"

class QLabel;
class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TValueMemo;

/// Lists the chart objects at a position, and the attributes of the one that is selected.
class TS57QueryForm : public TToolWindow {
public:
    explicit TS57QueryForm(QWidget* parent);

    /// Null for an object that is only related to one at the position.
    std::function<void(std::shared_ptr<const TMetricsObject>)> OnObjectSelected;

    /// Shows the window clear of a point of the screen.
    void ShowBeside(const QPoint& point);
    void SetLocationText(const QString& text);
    /// Takes a node for each chart and opens the first chart's; no object is selected until the user picks one.
    void SetObjects(std::vector<TEncQueryNode> charts);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void AddNode(QTreeWidgetItem* parent, const TEncQueryNode& node);
    void ExpandFirstNode();
    void SelectObject();
    void ShowLine(const QString& line);
    std::optional<QString> FolderOfSelectedChart() const;

    std::vector<TEncQueryNode> charts_;
    QHash<const QTreeWidgetItem*, const TEncQueryNode*> nodes_;
    QLabel* location_;
    QTreeWidget* tree_;
    QListWidget* lines_;
    TValueMemo* value_;
};
