/*
 * Builds the window shown while the unit sends: a picture beside the title, the instructions and
 * two counters. The counters are read from the driver, once at the start and then at each change
 * of its transfer, so the window keeps no tally of its own.
 */
#include "receivers/standard_horizon/ui/download_dialog.h"

#include <QIcon>
#include <QLabel>

#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "receivers/standard_horizon/standard_horizon.h"

namespace {

constexpr QSize LogoSize{180, 240};

}  // namespace

TStandardHorizonDownloadDlg::TStandardHorizonDownloadDlg(TStandardHorizon& driver, QWidget* parent)
    : TWaitingDownloadDlg(driver.Transfer(), parent, "StandardHorizonDownloadDlg",
                          Translate("StandardHorizon.Title", "Standard Horizon Download")),
      waypointLabel_(Make<QLabel>(this, "WaypointCountLabel")),
      routeLabel_(Make<QLabel>(this, "RouteCountLabel")) {
    auto* logo = Make<QLabel>(this, "LogoImage");
    // An icon's pixmap keeps its proportions and may come out smaller than `LogoSize`, so the
    // picture is not stretched to fill it.
    logo->setPixmap(QIcon(SplashPicturePath(GetAppProfile().GetSplashResourceName())).pixmap(LogoSize));

    auto* title = Make<QLabel>(this, "TitleLabel", windowTitle());
    QFont bold = title->font();
    bold.setBold(true);
    // Scales the point size of the current font, so the title follows the user's setting: 10
    // points become 12.5.
    bold.setPointSizeF(bold.pointSizeF() * 1.25);
    title->setFont(bold);
    auto* description = Make<QLabel>(
        this, "DescriptionLabel",
        Translate("StandardHorizon.Waiting",
                  "Corvane is now waiting for waypoints and routes from the device.\r\n\r\nPlease instruct your "
                  "device to transmit waypoints and routes to begin the transfer.\r\n\r\nWhen the transfer is "
                  "complete click on the \"Close\" button."));
    description->setWordWrap(true);

    auto* panel = new QVBoxLayout;
    panel->addWidget(title);
    panel->addWidget(description, 1);
    panel->addWidget(waypointLabel_);
    panel->addWidget(routeLabel_);
    auto* row = new QHBoxLayout;
    row->addWidget(logo, 0, Qt::AlignTop);
    row->addLayout(panel, 1);
    Body()->addLayout(row);
    // The size is given in text heights so that it grows with the font: a height of 16 pixels
    // gives 576 by 272.
    resize(QSize(36, 17) * fontMetrics().height());

    // The unit's waypoints are kept from one download to the next; the window counts those new in this one.
    const int waypointsBefore = driver.ReceivedWaypointCount();
    const auto count = [this, &driver, waypointsBefore] {
        SetWaypointCount(driver.ReceivedWaypointCount() - waypointsBefore);
        SetRouteCount(driver.ReceivedRouteCount());
    };
    // Fills both labels before the first change arrives; they have no text until then.
    count();
    // With `this` as context the connection ends with the window. The lambda holds the driver by
    // reference, so the driver has to outlive the window.
    connect(&driver.Transfer(), &TGpsTransfer::OnChange, this, count);
}

void TStandardHorizonDownloadDlg::SetWaypointCount(int count) {
    waypointLabel_->setText(Translate("StandardHorizon.Waypoints", "Waypoints Received:") + ' ' +
                            QString::number(count));
}

void TStandardHorizonDownloadDlg::SetRouteCount(int count) {
    routeLabel_->setText(Translate("StandardHorizon.Routes", "Routes Received:") + ' ' + QString::number(count));
}
