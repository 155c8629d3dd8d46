#pragma once

#include <QCoreApplication>

#include "core/ui/library_browser.h"
#include "library_refresh.h"
#include "maplibrary/map_library.h"
#include "maplibrary/ui/library_window.h"
#include "mapview/map_view.h"
#include "platform/component_library.h"
#include "support/app/journey.h"

/// A journey with the doubles of the Swiss map product: its server's map Bern25 and a sheet of its tile database.
class SwissJourney : public Journey {
protected:
    void SetUp() override {
        AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
        Journey::SetUp();
    }

    TCvnMap& View() { return App().Get<TCvnMap>(); }

    /// Bern25 of the server, 1000 by 800 pixels at 2.5 m from 600000 / 200000, opened from the library's entry.
    void OpenServerMapFromLibrary() {
        WriteHomeFile("swiss_server.txt", "Bern25 1000 800 25000 600000 200000 254\n");
        WriteHomeFile("Bern25.cd", {});
        RunLibraryRefreshTimer(App());
        const TFolder* folder = App().Get<TMapLibrary>().FindFolder("Swiss Map");
        ASSERT_NE(folder, nullptr);
        emit App().Get<TCvnLibForm>().Panel().Browser().ItemActivated(TMapLibrary::ItemsOf(*folder).front());
    }

    /// A database sheet of 2 km by 1 km at 5 m a pixel, north-west corner at 600000 / 201000, opened as a file.
    void OpenDatabase() {
        WriteHomeFile("pima0025be0001.blb", "");
        WriteHomeFile("pima0025be0001.xol",
                      "<overlays><overlay><shapes><shape><points><point x='600000' y='200000'/>"
                      "<point x='602000' y='200000'/><point x='602000' y='201000'/><point x='600000' y='201000'/>"
                      "</points></shape></shapes></overlay></overlays>");
        User.File(WriteHomeFile("pima0025be0001.VDB", "1000 25 5"));
        Run("OpenMapFile");
    }
};
