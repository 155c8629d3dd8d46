#pragma once

#include <QTabWidget>

#include "libraries/waypoints/waypoint_library.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TLinksPage;
class TProximityWatch;

/// The pages below the list of waypoints: details, description, links and proximity.
class TWaypointPages : public QTabWidget {
    Q_OBJECT
public:
    TWaypointPages(TWaypointLibrary& library, TProximityWatch& watch, QWidget* parent);

    void Show(const std::vector<TCvnWP*>& selected);
    /// Turns to the description and selects the text in it.
    void ShowInDescription(const QString& text);
    TLinksPage& Links() const { return *links_; }

signals:
    void OnEdit();
    // Of the proximity list.
    void OnPick(TCvnWP& waypoint);
    void OnActivate(TCvnWP& waypoint);

private:
    QWidget* MakeDetailsPage();
    QWidget* MakeProximityPage(TProximityWatch& watch);
    QCheckBox* MakeFlagBox(const QString& name, const QString& caption, void (TCvnWP::*set)(bool));

    TWaypointLibrary& library_;
    std::vector<std::weak_ptr<TCvnWP>> selected_;
    QLabel* location_ = nullptr;
    QLabel* altitude_ = nullptr;
    QLabel* date_ = nullptr;
    QLabel* comment_ = nullptr;
    QCheckBox* locked_ = nullptr;
    QCheckBox* hidden_ = nullptr;
    QPushButton* editButton_ = nullptr;
    QPlainTextEdit* description_;
    TLinksPage* links_;
};
