/*
 * Looks for data of the previous version, offers a box for each of five libraries and runs the
 * ticked imports. Execute fills found_ and sets the boxes before the dialog is shown. Apply then
 * calls RunImports, which reads the boxes and hands the paths in found_ to the caller's functions
 * in imports_. Before each import ShowStatus puts its name over the picture, and an import that
 * throws one of the caught exceptions ends in an error box.
 */
#include "maplibrary/import/ui/previous_version_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>

#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/message_box.h"

namespace {

constexpr QSize LogoSize{180, 240};

}  // namespace

TImportCvn3Dlg::TImportCvn3Dlg(QWidget* parent, TPreviousVersionImports imports, QString commonFilesFolder)
    : TDialog(parent, "ImportCvn3Dlg", Translate("CVN3LIB00010", "Import Libraries From Previous Version")),
      imports_(std::move(imports)),
      commonFilesFolder_(std::move(commonFilesFolder)) {
    auto* row = new QHBoxLayout;
    logo_ = Make<QLabel>(this, "LogoImage");
    // A splash picture of 360 by 240 becomes 180 by 120: the whole picture is fitted into the box,
    // so its height varies, which ShowStatus allows for.
    logo_->setPixmap(SplashPixmap(GetAppProfile().GetSplashResourceName())
                         .scaled(LogoSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // Over the lower part of the picture, and free to run past its right edge.
    status_ = Make<QLabel>(this, "StatusLabel");
    status_->hide();
    row->addWidget(logo_, 0, Qt::AlignTop);

    auto* panel = new QVBoxLayout;
    label1_ = Make<QLabel>(this, "Label1", Translate("CVN3LIB00020", "Previous Corvane libraries have been detected."));
    label2_ = Make<QLabel>(this, "Label2",
                           Translate("CVN3LIB00030", "The selected libraries will be imported when you click 'OK'."));
    for (QLabel* label : {label1_, label2_}) {
        label->setWordWrap(true);
        panel->addWidget(label);
    }
    mapsCheck_ = Make<QCheckBox>(this, "MapsCheckBox", Translate("CVN3LIB01010", "Map Library"));
    waypointsCheck_ = Make<QCheckBox>(this, "WaypointsCheckBox", Translate("CVN3LIB01020", "Waypoint Library"));
    routesCheck_ = Make<QCheckBox>(this, "RoutesCheckBox", Translate("CVN3LIB01030", "Route Library"));
    tracksCheck_ = Make<QCheckBox>(this, "TracksCheckBox", Translate("CVN3LIB01040", "Track Library"));
    elevationsCheck_ = Make<QCheckBox>(this, "ElevationsCheckBox", Translate("CVN3LIB01050", "Elevation Library"));
    for (QCheckBox* box : {mapsCheck_, waypointsCheck_, routesCheck_, tracksCheck_, elevationsCheck_}) {
        panel->addWidget(box);
    }
    panel->addStretch();
    row->addLayout(panel, 1);
    Body()->addLayout(row);
}

bool TImportCvn3Dlg::Execute() {
    found_ = FindPreviousVersionData(commonFilesFolder_);
    // A box is enabled only where data was found and the caller gave an import for it. RunImports
    // relies on this: it calls the functions of ticked boxes without testing them.
    const std::pair<QCheckBox*, bool> boxes[] = {
        {mapsCheck_, !found_.MapIndexFile.isEmpty() && imports_.Maps},
        {waypointsCheck_, !found_.WaypointFile.isEmpty() && imports_.Waypoints},
        {routesCheck_, !found_.RouteFolder.isEmpty() && imports_.Routes},
        {tracksCheck_, !found_.TrackFolder.isEmpty() && imports_.Tracks},
        {elevationsCheck_, found_.ElevationCount > 0 && imports_.Elevations},
    };
    bool any = false;
    for (const auto& [box, enabled] : boxes) {
        box->setEnabled(enabled);
        box->setChecked(enabled);
        any |= enabled;
    }
    if (!any) {
        label1_->setText(Translate("CVN3LIB00040", "No previous version libraries were found."));
        label2_->hide();
    }
    // Named with its class, since the plain name would call this method again.
    return TDialog::Execute();
}

void TImportCvn3Dlg::ShowStatus(const QString& text) {
    status_->setText(text);
    // The label is in no layout, so its size and place have to be set by hand.
    status_->adjustSize();
    const QRect picture = logo_->geometry();
    // Over a picture 120 high the text starts 86 below the top; for one less than 34 high the
    // offset is held at 0.
    status_->move(picture.left() + 20, picture.top() + std::max(0, logo_->pixmap().height() - 34));
    status_->raise();
    status_->show();
    // Draws at once: RunImports goes straight on to the import, without returning to the event
    // loop that would otherwise draw the text.
    if (isVisible()) repaint();
}

void TImportCvn3Dlg::Apply() {
    // A failing import ends the others; those before it stay done, and the dialog closes.
    try {
        RunImports();
    } catch (const ECorvane& error) {
        ShowErrorBox(error.Message());
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromLocal8Bit(error.what()));
    }
}

// The order is fixed, which decides what a failure leaves: if the tracks fail, maps, waypoints and
// routes are already imported and elevations are not tried.
void TImportCvn3Dlg::RunImports() {
    const THourglass hourglass;
    if (mapsCheck_->isChecked()) {
        ShowStatus(Translate("CVN3LIB02010", "Importing Map Library"));
        imports_.Maps(found_.MapIndexFile);
    }
    if (waypointsCheck_->isChecked()) {
        ShowStatus(Translate("CVN3LIB02020", "Importing Waypoint Library"));
        imports_.Waypoints(found_.WaypointFile);
    }
    if (routesCheck_->isChecked()) {
        ShowStatus(Translate("CVN3LIB02030", "Importing Route Library"));
        imports_.Routes(found_.RouteFolder);
    }
    if (tracksCheck_->isChecked()) {
        ShowStatus(Translate("CVN3LIB02040", "Importing Track Library"));
        imports_.Tracks(found_.TrackFolder);
    }
    if (elevationsCheck_->isChecked()) {
        ShowStatus(Translate("CVN3LIB02050", "Importing Elevation Library"));
        imports_.Elevations();
    }
}
