#pragma once

#include "core/ui/dialog.h"
#include "libraries/waypoints/waypoint_look.h"

class QListWidget;
class QTabWidget;
class TWaypointInfoPage;

/// Chooses an icon and the look of its caption and, when given a waypoint, edits that too.
class TSelectIconDlg : public TDialog {
    Q_OBJECT
public:
    enum class Purpose {
        Waypoint,
        /// For the position or the anchor: no caption page, and none of the receiver's symbols.
        Marker
    };

    TSelectIconDlg(QWidget* parent, const QString& title, const TWaypointLook& look,
                   Purpose purpose = Purpose::Waypoint);

    /// OK writes the Info page to it. The look is the caller's to take.
    void SetWaypoint(TCvnWP& waypoint);
    void SetHelpContext(int helpContext);
    const TWaypointLook& Look() const { return look_; }

protected:
    void Apply() override;

private:
    QWidget* MakeIconPage(Purpose purpose);
    void AddIcons(const QString& subfolder);
    QWidget* MakeCaptionPage();
    void ChooseFont();

    TWaypointLook look_;
    TCvnWP* waypoint_ = nullptr;
    QTabWidget* pages_;
    QListWidget* icons_;
    QWidget* preview_;
    TWaypointInfoPage* info_ = nullptr;
};
