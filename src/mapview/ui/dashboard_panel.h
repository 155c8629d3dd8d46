#pragma once

#include <QPointer>

#include <vector>

#include "mapview/ui/dashboard_frame.h"

class QVBoxLayout;
class TCvnMap;
class TPlotMarker;

/// Stacks the dashboards of the open map and of its visible overlays, and does what they ask of the view. It only
/// borrows them: each goes back to its owner when its map or overlay leaves.
class TDashboardPanel : public QWidget {
    Q_OBJECT
public:
    TDashboardPanel(TCvnMap& view, TPlotMarker& marker, QWidget* parent);
    ~TDashboardPanel() override;

    bool HasDashboards() const { return !Frames().empty(); }
    bool ShowsAny() const;
    /// The choice holds for later maps and runs too.
    void ShowDashboards(bool shown);

    void SetGps(const TLatLong& position, bool valid);
    /// Appends the dashboards' items to the map's menu, which was opened at `position`.
    void FillMenu(QMenu& menu, const TLatLong& position);
    /// Nothing before the first click on the map.
    std::optional<TQueryArea> GetLastClickQueryArea() const;

signals:
    /// A dashboard came, went, or was shown or hidden.
    void OnChange();

private:
    struct TLoan {
        QPointer<TDashboardFrame> Frame;
        QPointer<QWidget> Owner;
    };

    std::vector<TDashboardFrame*> Frames() const;
    std::vector<TDashboardFrame*> OfferedFrames() const;
    void FollowView();
    void Borrow(TDashboardFrame& frame);
    void AnswerRequests(TDashboardFrame& frame);
    void GiveBack(const TLoan& loan);

    TCvnMap& view_;
    TPlotMarker& marker_;
    QVBoxLayout* column_;
    std::vector<TLoan> loans_;
    TLatLong lastClick_ = InvalidLatLong;
    TLatLong gpsPosition_ = InvalidLatLong;
    bool gpsValid_ = false;
};
