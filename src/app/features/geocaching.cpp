/*
 * Adds a command that opens a geocaching search page for the centre of the map view, a settings
 * dialog, and the registration of LOC files with the desktop. The registration waits for the
 * program's start.
 */
#include "exchange/geocaching/geocaching.h"

#include <QApplication>
#include <QTimer>

#include "app/features/features.h"
#include "core/translate.h"
#include "core/ui/icons.h"
#include "core/ui/message_box.h"
#include "exchange/ui/geocaching_dialog.h"
#include "mapview/map_view.h"
#include "platform/launch.h"

namespace {

void FindGeocaches(const TCvnMap& view) {
    const QString address = GeocacheSearchAddress(view.GetCenter());
    if (address.isEmpty()) {
        ShowInformationBox(Translate("Geocaching.NoAddress",
                                     "No geocaching search page is set. Give one in the setting SearchAddress of the "
                                     "section Geocaching, with {lat} and {lon} for the place."));
        return;
    }
    OpenAddress(QUrl(address));
}

}  // namespace

void AddGeocaching(AppContext& app) {
    app.Commands.Add(Menu::Settings, "GeocachingSettings", Translate("F0090030", "Geocaching..."),
                     [&app] { TGeocachingDialog(&app.Window).Execute(); });
    // The search needs a view to take its centre from, so it is left out where there is none; the
    // settings command stays.
    if (auto* view = app.Find<TCvnMap>()) {
        app.Commands
            .Add(Menu::Places, "FindGeocaches", Translate("Geocaching.Find", "Find &Geocaches"),
                 [view] { FindGeocaches(*view); })
            .EnabledWhen([view] { return view->HasMap(); });
    }
    // After the first frame: the desktop's MIME database may be brought up to date.
    app.On(&AppContext::Started, [&app] {
        QTimer::singleShot(0, &app, [] {
            // The program's own name is skipped, and a whole argument must match: "/loc" counts,
            // "/LOCAL" does not.
            const bool asked = QApplication::arguments().mid(1).contains("/LOC", Qt::CaseInsensitive);
            // The argument registers the files whatever the settings say; without it both settings
            // must be on.
            if (asked || (Geocaching::AssociateLoc.Get() && Geocaching::CheckAssociations.Get())) {
                ReportErrors(RegisterLocAssociation);
            }
        });
    });
}
