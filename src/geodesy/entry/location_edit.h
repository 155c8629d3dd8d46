#pragma once

#include <QWidget>

#include "core/types.h"
#include "geodesy/text/display_grid.h"

class TCvnBaseWaypoint;

class QTabWidget;
class TGridEdit;
class TLatLongEdit;

/// The entry of a position in every dialog: "PageControl" has a page for latitude and longitude ("LatLongEdit") and
/// one for the user's grid ("GridEdit"), which follows the settings by itself. Takes a dropped waypoint.
class TLocationEdit : public QWidget {
    Q_OBJECT
public:
    explicit TLocationEdit(QWidget* parent = nullptr);

    /// On WGS84, from the page that is showing. Throws ECorvane when that holds no position.
    TLatLong GetPosition() const;
    void SetPosition(const TLatLong& position);

    /// Renews the grid page. Latitude and longitude have UTM on NAD27 for their grid.
    void SetGridKind(DisplayGrid grid);

signals:
    /// A field of the page that is showing changed, by the user's hand or the program's.
    void OnChange();
    /// A waypoint was dropped on the frame, and its position is showing.
    void OnWPDrop(const TCvnBaseWaypoint* waypoint);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool ShowsGridPage() const;
    std::optional<TLatLong> ReadPosition() const;
    void PageChosen(int page);
    std::optional<TLatLong> PositionForNextPage() const;
    void ShowClipboardMenu(const QPoint& screenPoint);

    QTabWidget* pages_;
    TLatLongEdit* latLongEdit_;
    TGridEdit* gridEdit_ = nullptr;
    DisplayGrid grid_ = DisplayGrid::UtmNad27;
    /// The page that holds the position; it lags behind the tabs while the user is asked about a turn.
    int page_ = 0;
    /// The last position that was set, or carried to the other page.
    TLatLong held_;
};
