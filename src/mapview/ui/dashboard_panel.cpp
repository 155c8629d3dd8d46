/*
 * Keeps a column of borrowed dashboard frames in step with the open map and its overlays. Each
 * change of the map or of the overlay layers leads to `FollowView`, which compares the loans with
 * the frames now offered, gives back those that left and borrows the new ones. While a frame is on
 * loan, its questions and signals are answered from the view and the plot marker; `GiveBack` cuts
 * these ties before the frame returns to its former parent. The last click and GPS state are kept
 * here, so that frames borrowed later get them too.
 */
#include "mapview/ui/dashboard_panel.h"

#include <QMenu>
#include <QVBoxLayout>

#include "core/geo/great_circle.h"
#include "core/profile/app_profile.h"
#include "core/ui/message_box.h"
#include "mapview/map_view.h"
#include "mapview/ui/plot_marker.h"
#include "platform/settings.h"

namespace {

const TSetting<int> QueryPixelRadius{"Query", "Pixel Radius", 32};

// Built at each call, since the default comes from the application's profile.
TSetting<bool> DashboardsShown() {
    return {"Dashboards", "Selvarin", GetAppProfile().ShowChartDashboard};
}

}  // namespace

TDashboardPanel::TDashboardPanel(TCvnMap& view, TPlotMarker& marker, QWidget* parent)
    : QWidget(parent), view_(view), marker_(marker), column_(new QVBoxLayout(this)) {
    column_->setContentsMargins({});
    column_->setSpacing(2);
    // Takes the room that collapsed dashboards leave.
    column_->addStretch();
    connect(&view, &TCvnMap::OnMapChange, this, [this] {
        // The loans are brought up to date first, so that `MapChanged` reaches the new map's frame
        // and not that of the map that left.
        FollowView();
        for (TDashboardFrame* frame : Frames()) ReportErrors([frame] { frame->MapChanged(); });
    });
    connect(&view.Layers(), &TLayerStack::OnChange, this, [this](TLayerOrder order) {
        if (order == TLayerOrder::Overlay) FollowView();
    });
    connect(&view, &TCvnMap::OnMouseDown, this, [this](const TMapMouseEvent& event) { lastClick_ = event.Position; });
}

TDashboardPanel::~TDashboardPanel() {
    // A frame still parented here would be deleted with this widget, although it belongs to its
    // owner.
    for (const TLoan& loan : loans_) GiveBack(loan);
}

bool TDashboardPanel::ShowsAny() const {
    // Looks at each frame's own hidden flag, so frames count as shown even while this panel is not
    // on screen. Without frames the answer is false.
    return !std::ranges::all_of(Frames(), &QWidget::isHidden);
}

void TDashboardPanel::ShowDashboards(bool shown) {
    DashboardsShown().Set(shown);
    for (TDashboardFrame* frame : Frames()) frame->setVisible(shown);
    emit OnChange();
}

void TDashboardPanel::SetGps(const TLatLong& position, bool valid) {
    gpsPosition_ = position;
    gpsValid_ = valid;
    for (TDashboardFrame* frame : Frames()) {
        frame->SetGpsValid(valid);
        frame->SetGpsPosition(position);
    }
}

void TDashboardPanel::FillMenu(QMenu& menu, const TLatLong& position) {
    // Stored before the frames are asked for their menus, so that a query from there concerns the
    // place of this menu.
    lastClick_ = position;
    for (TDashboardFrame* frame : Frames()) {
        QMenu* own = frame->GetPopupMenu();
        if (!own) continue;
        // Lets it bring its items up to date, as if it were opened itself.
        emit own->aboutToShow();
        // The actions are shared, not copied: they still belong to the frame's own menu.
        menu.addActions(own->actions());
        if (!own->isEmpty()) menu.addSeparator();
    }
}

std::optional<TQueryArea> TDashboardPanel::GetLastClickQueryArea() const {
    // The reach is in pixels of the map: of the picture of a scanned map, of the screen for one drawn to it.
    const auto click = IsValidLatLong(lastClick_) ? view_.LatLonToMapXY(lastClick_) : std::nullopt;
    if (!click) return std::nullopt;
    TQueryArea area{lastClick_, 0, static_cast<double>(view_.GetVectorScale()), LatLongBoxOfPoint(lastClick_)};
    const double reach = QueryPixelRadius.Get();
    // The corners of a square around the click. With a click at (100, 200) and a reach of 32 they
    // are (68, 168), (68, 232), (132, 232) and (132, 168). A corner without a valid position is
    // skipped; if all are, the box stays a point and the radius 0. Otherwise the radius is the
    // distance to the farthest corner.
    for (const QPointF direction : {QPointF(-1, -1), QPointF(-1, 1), QPointF(1, 1), QPointF(1, -1)}) {
        const TLatLong corner = view_.MapXYToLatLon(*click + direction * reach);
        if (!IsValidLatLong(corner)) continue;
        ExtendLatLongBox(area.Box, corner);
        area.Radius = std::max(area.Radius, SolveGeodesic(lastClick_, corner).Distance);
    }
    return area;
}

std::vector<TDashboardFrame*> TDashboardPanel::Frames() const {
    std::vector<TDashboardFrame*> frames;
    for (const TLoan& loan : loans_) {
        // The pointer turns null when an owner deletes its frame during the loan.
        if (loan.Frame) frames.push_back(loan.Frame);
    }
    return frames;
}

std::vector<TDashboardFrame*> TDashboardPanel::OfferedFrames() const {
    std::vector<TDashboardFrame*> frames{view_.Host().GetDashboardFrame()};
    for (TMapLayer* layer : view_.Layers().FromTop()) {
        if (auto* overlay = qobject_cast<TMapOverlay*>(layer)) frames.push_back(overlay->GetDashboard());
    }
    // A map or overlay without a dashboard contributes a null pointer. These must go, as
    // `FollowView` dereferences what is left and would take a null for the frame of a dead loan.
    std::erase(frames, nullptr);
    return frames;
}

void TDashboardPanel::FollowView() {
    std::vector<TDashboardFrame*> offered = OfferedFrames();
    // The list is emptied and rebuilt from the loans that stay. With A and B on loan and B and C
    // offered, A is given back, B is left untouched and C remains in `offered` to be borrowed,
    // below those kept.
    for (const TLoan& loan : std::exchange(loans_, {})) {
        if (std::erase(offered, loan.Frame.data()) > 0) {
            loans_.push_back(loan);
        } else {
            GiveBack(loan);
        }
    }
    for (TDashboardFrame* frame : offered) Borrow(*frame);
    emit OnChange();
}

void TDashboardPanel::Borrow(TDashboardFrame& frame) {
    // The parent is noted before `insertWidget` makes this panel the new one; afterwards the owner
    // could not be found.
    loans_.push_back({&frame, frame.parentWidget()});
    frame.BeginUpdate();
    // Inserted before the last item, which is the stretch, so that the stretch stays at the
    // bottom.
    column_->insertWidget(column_->count() - 1, &frame, 1);
    frame.setVisible(DashboardsShown().Get());
    frame.SetGpsValid(gpsValid_);
    frame.SetGpsPosition(gpsPosition_);
    GetAppProfile().AdjustChartDashboard(frame);
    frame.EndUpdate();
    // Connected last, so that signals sent while the frame is being set up do not redraw the view
    // or move the marker.
    AnswerRequests(frame);
}

void TDashboardPanel::AnswerRequests(TDashboardFrame& frame) {
    frame.OnGetQueryArea = [this] { return GetLastClickQueryArea(); };
    frame.OnPositionToScreen = [this](const TLatLong& position) { return view_.LatLonToScreen(position); };
    frame.OnScreenToPosition = [this](const QPointF& point) { return view_.ScreenToLatLon(point); };
    connect(&frame, &TDashboardFrame::OnChange, this, [this] { view_.Invalidate(); });
    connect(&frame, &TDashboardFrame::OnPlotPoint, this, [this](const TLatLong& position, const QString& label) {
        ReportErrors([&] { marker_.Plot(position, label, false); });
    });
    connect(&frame, &TDashboardFrame::OnClearPlot, this, [this] { marker_.Hide(); });
    connect(&frame, &TDashboardFrame::OnShowPosition, this,
            [this](const TLatLong& position) { ReportErrors([&] { marker_.GoTo(position); }); });
    connect(&frame, &TDashboardFrame::OnShowArea, this, [this](const TLatLongBox& area) {
        view_.ZoomToArea({area.North, area.West}, {area.South, area.East});
    });
    connect(&frame, &TDashboardFrame::OnZoomIn, this, [this] { view_.ZoomIn(); });
    connect(&frame, &TDashboardFrame::OnZoomOut, this, [this] { view_.ZoomOut(); });
    connect(&frame, &TDashboardFrame::OnClose, this, [this] {
        // The closing frame is already hidden here. Closing one of two therefore keeps the setting
        // on, and closing the last turns it off for maps opened later.
        DashboardsShown().Set(ShowsAny());
        emit OnChange();
    });
}

void TDashboardPanel::GiveBack(const TLoan& loan) {
    if (!loan.Frame) return;
    // Both the connections and the three functions lead to this panel, and the frame may outlive
    // it.
    loan.Frame->disconnect(this);
    loan.Frame->OnGetQueryArea = {};
    loan.Frame->OnPositionToScreen = {};
    loan.Frame->OnScreenToPosition = {};
    loan.Frame->hide();
    loan.Frame->setParent(loan.Owner);
}
