#pragma once

#include <QWidget>

#include "libraries/waypoints/waypoint.h"

class QPushButton;
class QTreeWidget;

/// Photos, sounds and all files, in that order.
QStringList LinkFilters();

/// The linked files and addresses of one waypoint.
class TLinksPage : public QWidget {
    Q_OBJECT
public:
    explicit TLinksPage(QWidget* parent);

    /// Null empties the page.
    void Show(const std::shared_ptr<TCvnWP>& waypoint);

    /// Where the last file was chosen.
    QString LinkFolder;

private:
    QString SelectedLink() const;
    void AddLinks();
    void DisplayLink();
    void DeleteLink();

    std::weak_ptr<TCvnWP> waypoint_;
    QStringList shown_;
    QTreeWidget* list_;
    QPushButton* linkButton_;
};
