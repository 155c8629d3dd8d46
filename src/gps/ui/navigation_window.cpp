/*
 * Shows the navigator's plan, the fix and the NMEA output on three pages, and passes the user's
 * commands on to the navigator. The view then follows the signals of the navigator and the ticks
 * of FollowReceiver. Refresh sets the lamp, the route line and the buttons; UpdateRouteList fills
 * the point rows and ends with Refresh, so a changed plan needs just the one call. The list is
 * left alone while the window is hidden and is caught up when it is shown. Arrivals and passings
 * share one notice line, which a timer hides.
 */
#include "gps/ui/navigation_window.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "core/geo/great_circle.h"
#include "core/translate.h"
#include "core/ui/icons.h"
#include "core/ui/sound.h"
#include "core/units/measurement_text.h"
#include "geodesy/text/bearing_text.h"
#include "gps/ui/comm_settings_dialog.h"
#include "gps/ui/instruments/live_panels.h"
#include "platform/format.h"

namespace {

// How long a notice of arrival or passing stays up, unless SetRoute hides it sooner.
constexpr std::chrono::seconds NoticeTime{60};

}  // namespace

TCvnNavForm::TCvnNavForm(const TGpsReceiver& receiver, TNavigator& navigator, TNmeaOutput& output, QWidget* parent)
    : TToolWindow(parent, "NavForm", Translate("Nav.Title", "Navigation")),
      receiver_(receiver),
      navigator_(navigator),
      notice_(Make<TStatusLamp>(this, "ArrivalNotice")),
      noticeTimer_([this] { notice_->hide(); }) {
    auto* pages = Make<QTabWidget>(this, "Pages");
    pages->addTab(BuildSteeringPage(), Translate("Nav.SteeringPage", "Steering"));
    pages->addTab(BuildRoutePage(), Translate("Nav.RoutePage", "Route"));
    pages->addTab(BuildOutputPage(output), Translate("Nav.OutputPage", "NMEA Output"));
    notice_->setFont(ScaledFont(font(), 1.3, QFont::DemiBold));
    notice_->hide();

    // A chooser that gives no point leaves the present navigation as it is.
    waypointButton_ = MakeButton(this, "WaypointButton", Translate("Nav.ToWaypoint", "&Waypoint..."), [this] {
        if (const auto point = ChooseWaypoint(this)) navigator_.GoTo(*point);
    });
    routeButton_ = MakeButton(this, "RouteButton", Translate("Nav.AlongRoute", "&Route..."), [this] {
        if (const auto chosen = ChooseRoute(this)) SetRoute(chosen->Name, *chosen->Route);
    });
    // Steps without a check of its own: Refresh enables this button and the next one only while
    // there is a point to step to.
    previousButton_ = MakeButton(this, "PreviousButton", Translate("Nav.Previous", "&Previous"),
                                 [this] { navigator_.SetTarget(navigator_.Target() - 1); });
    nextButton_ = MakeButton(this, "NextButton", Translate("Nav.Next", "&Next"),
                             [this] { navigator_.SetTarget(navigator_.Target() + 1); });
    stopButton_ = MakeButton(this, "StopButton", Translate("Nav.Stop", "&Stop"), [this] { navigator_.Stop(); });
    waypointButton_->setIcon(ToolIcon("map-pin"));
    routeButton_->setIcon(ToolIcon("route"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(notice_);
    layout->addWidget(pages, 1);
    layout->addLayout(RowOf({waypointButton_, routeButton_, nullptr, previousButton_, nextButton_, stopButton_}));

    // Has to come after the pages and buttons are made. Refresh writes through fixStatus_,
    // routeLabel_ and the button pointers, which hold nothing usable before that.
    FollowReceiver(*this, receiver, [this] { Refresh(); });
    connect(&navigator, &TNavigator::OnPlanChanged, this, &TCvnNavForm::UpdateRouteList);
    // The legs are written in the units and bearings of the moment.
    FollowSettings(*this, [this] { UpdateRouteList(); });
    connect(&navigator, &TNavigator::OnArrival, this, &TCvnNavForm::AnnounceArrival);
    connect(&navigator, &TNavigator::OnPassing, this, &TCvnNavForm::AnnouncePassing);
    // UpdateRouteList gives up while the window is hidden, so changes of plan or units made
    // meanwhile are caught up here. It relies on isVisible() being true by the time this signal
    // comes.
    connect(this, &TToolWindow::VisibilityChanged, this, [this](bool visible) {
        if (visible) UpdateRouteList();
    });
}

void TCvnNavForm::SetRoute(const QString& name, const TCvnBaseRoute& route) {
    // A notice still up would speak of the former route. It is hidden before the navigator starts,
    // so that one raised by the new route is not wiped out.
    notice_->hide();
    navigator_.SetRoute(name, route);
    Present();
}

QWidget* TCvnNavForm::BuildSteeringPage() {
    auto* page = Make<QWidget>(this, "SteeringPage");
    fixStatus_ = Make<TStatusLamp>(page, "FixStatus");
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(fixStatus_);
    layout->addWidget(Make<TSteeringPanel>(page, "SteeringPanel", receiver_, navigator_, Qt::Horizontal));
    return page;
}

QWidget* TCvnNavForm::BuildRoutePage() {
    auto* page = Make<QWidget>(this, "RoutePage");
    routeLabel_ = MakePlainLabel(page, "RouteLabel");
    points_ = Make<QTreeWidget>(page, "PointList");
    points_->setRootIsDecorated(false);
    // Lets Qt measure one row for all of them, which holds as long as every row has a single line
    // of the same height.
    points_->setUniformRowHeights(true);
    points_->setHeaderLabels({Translate("Nav.Waypoint", "Waypoint"), Translate("Gps.Course", "Course"),
                              Translate("Nav.Distance", "Distance")});
    points_->header()->setSectionResizeMode(QHeaderView::Stretch);
    points_->setToolTip(Translate("Nav.PointsHint", "Double-click a point to steer for it."));
    // Row i holds point i, as UpdateRouteList fills them in order, so the row number serves as the
    // target. Sorting the list would break this.
    connect(points_, &QTreeWidget::activated, this,
            [this](const QModelIndex& index) { navigator_.SetTarget(index.row()); });
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(routeLabel_);
    layout->addWidget(points_);
    return page;
}

// Both handlers below keep a reference to `output`, which therefore has to outlive this window.
QWidget* TCvnNavForm::BuildOutputPage(TNmeaOutput& output) {
    auto* page = Make<QWidget>(this, "OutputPage");
    auto* status = MakePlainLabel(page, "OutputPortLabel");
    // The dialog starts from the stored port settings, and the output is touched only if it gives
    // new ones.
    auto* change = MakeButton(page, "ChangePortButton", Translate("Port.Change", "Change &Port..."), [this, &output] {
        if (const auto chosen = EditCommSettings(this, StringToCommSettings(OutputPortSettings.Get())))
            output.SetPortSettings(*chosen);
    });
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(RowOf({status, change}));
    layout->addWidget(
        MakeSettingBox(page, "ApbCheckBox", Translate("Nav.SendApb", "Send &APB to the autopilot"), OutputApb));
    layout->addWidget(MakeSettingBox(page, "RmbCheckBox", Translate("Nav.SendRmb", "Send R&MB"), OutputRmb));
    layout->addWidget(MakeSettingBox(page, "ForwardCheckBox",
                                     Translate("Nav.Forward", "&Forward the receiver's sentences"), OutputForwarded));
    layout->addStretch();
    // The connection below brings only later changes, so the present status is written once by
    // hand.
    status->setText(output.StatusText());
    connect(&output, &TNmeaOutput::OnStatusChanged, this, [status, &output] { status->setText(output.StatusText()); });
    return page;
}

void TCvnNavForm::Refresh() {
    // A simulated fix shows the caution lamp whatever its state, so that it does not pass for a
    // real one.
    fixStatus_->Show(receiver_.IsSimulating() ? Lamp::Caution : LampOf(receiver_.State()), FixStatusText(receiver_));
    // Without a distance to the end the line holds the name alone.
    const auto toEnd = navigator_.DistanceToEnd();
    routeLabel_->setText(toEnd
                             ? Format(Translate("Nav.ToEnd", "%s: %s to go"), navigator_.Name(), FormatDistance(*toEnd))
                             : navigator_.Name());
    // The choosers are public members that are filled in after construction, so they are looked at
    // on each refresh. Calling ChooseWaypoint while it is empty would throw.
    waypointButton_->setEnabled(ChooseWaypoint != nullptr);
    routeButton_->setEnabled(ChooseRoute != nullptr);
    // The limits match the steps of the two buttons. With three points, target 0 allows only Next,
    // target 1 both, and target 2 only Previous.
    previousButton_->setEnabled(navigator_.Target() > 0);
    nextButton_->setEnabled(navigator_.Target() + 1 < std::ssize(navigator_.Points()));
    stopButton_->setEnabled(navigator_.IsActive());
}

void TCvnNavForm::UpdateRouteList() {
    // Returning here skips the closing Refresh as well; both are made up for when the window is
    // shown.
    if (!isVisible()) return;
    const auto& points = navigator_.Points();
    // The rows are kept, since a click on one may have led here.
    while (points_->topLevelItemCount() > std::ssize(points)) delete points_->takeTopLevelItem(points.size());
    for (int i = 0; i < std::ssize(points); ++i) {
        // An item made with the tree as its parent appends itself and belongs to the tree, so new
        // rows land at index i.
        QTreeWidgetItem* row =
            i < points_->topLevelItemCount() ? points_->topLevelItem(i) : new QTreeWidgetItem(points_);
        row->setText(0, points[i].Name);
        row->setIcon(0, i == navigator_.Target() ? ToolIcon("navigation") : QIcon());
        // No leg leads to the first point, so its course and distance stay blank. For points A, B
        // and C, row B describes A to B and row C describes B to C.
        if (i == 0) continue;
        const TGcResult leg = SolveGeodesic(points[i - 1].Location, points[i].Location);
        // The azimuth is the one at the start of the leg, so the bearing is formatted for the
        // location of the previous point.
        row->setText(1, FormatBearing(points[i - 1].Location, leg.ForwardAzimuth, true));
        row->setText(2, FormatDistance(leg.Distance));
    }
    // Making a row current does not activate it, so SetTarget is not called back. With no such row
    // topLevelItem gives null, and no row is current.
    points_->setCurrentItem(points_->topLevelItem(navigator_.Target()));
    Refresh();
}

// The last point gets the stronger tone and other words, because guidance stops there.
void TCvnNavForm::AnnounceArrival(const TLegEnd& point, bool isLast) {
    Announce(Lamp::Good,
             Format(isLast ? Translate("Nav.ArrivedAtEnd", "Arrived at %s. Navigation has ended.")
                           : Translate("Nav.Arrived", "Arrived at %s."),
                    point.Name),
             isLast ? AlertTone::Warning : AlertTone::Notice);
}

void TCvnNavForm::AnnouncePassing(const TLegEnd& point, double distance) {
    Announce(Lamp::Caution, Format(Translate("Nav.Passed", "Passed %s, %s off."), point.Name, FormatDistance(distance)),
             AlertTone::Notice);
}

void TCvnNavForm::Announce(Lamp lamp, const QString& text, AlertTone tone) {
    const TArrivalOptions options = navigator_.ArrivalOptions();
    // Sound and notice are separate switches: with only Audible set, the tone plays and the window
    // stays as it is.
    if (options.Audible) PlayTone(tone);
    if (!options.Visible) return;
    notice_->Show(lamp, text);
    // In a hidden window this only marks the line as wanted; it appears with the show() below,
    // which opens the window even if the user had closed it.
    notice_->show();
    noticeTimer_.StartOnce(NoticeTime);
    show();
    raise();
}
