#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTabWidget>

#include <functional>

#include "core/profile/handheld_settings.h"
#include "core/ui/library_browser.h"
#include "elevation/profile/ui/profile_window.h"
#include "exchange/ui/lowrance_window.h"
#include "exchange/usr/usr_file.h"
#include "handheld/palm/palm_library.h"
#include "handheld/ui/palm_library_window.h"
#include "libraries/formats/ui/asking_formats.h"
#include "libraries/routes/route.h"
#include "libraries/routes/route_library.h"
#include "libraries/routes/ui/routes_window.h"
#include "libraries/tracks/track.h"
#include "libraries/tracks/track_library.h"
#include "libraries/tracks/ui/tracks_window.h"
#include "libraries/waypoints/ui/waypoints_window.h"
#include "libraries/waypoints/waypoint.h"
#include "libraries/waypoints/waypoint_library.h"
#include "platform/files.h"
#include "support/app/journey.h"

namespace {

/// The organiser's synchronisation changes the shared data folder while the program's windows wait for the user: what
/// it drops leaves the Palm folders of the libraries then, and what the window does next must leave it alone.
class MirrorUnderDialogs : public Journey {
protected:
    void SetUp() override {
        qputenv("XDG_DATA_DIRS", HomePath("shared").toLocal8Bit());
        WriteHomeFile("shared/Corvane/Palm/App/CvnPalm.prc", "prc");
        PalmSupport.Set(true);
        Journey::SetUp();
        SynchroniseOrganiser();
    }
    void TearDown() override {
        Journey::TearDown();
        qputenv("XDG_DATA_DIRS", folders_);
    }

    TPalmLib& Palm() { return App().Get<TCvnPalmLibForm>().Library(); }
    TWaypointLibrary& Waypoints() { return App().Get<TWaypointLibrary>(); }
    TRouteLibrary& Routes() { return App().Get<TRouteLibrary>(); }
    TTrackLibrary& Tracks() { return App().Get<TTrackLibrary>(); }

    TCvnWP* PalmWaypoint(const QString& name) { return Waypoints().FindItem(*Waypoints().FindFolder("Palm"), name); }
    TCvnRoute* PalmRoute(const QString& name) { return Routes().FindRouteInFolder(name, "\\Palm"); }
    TCvn3Track* PalmTrack(const QString& name) { return Tracks().FindTrackInFolder(Tracks().FindFolder("Palm"), name); }

    /// The organiser's program drops the record of that name, and the library follows while the window waits.
    void DropWaypoint(const QString& name) {
        TPalmLib(Palm().DataFolder()).DeleteWaypoint(name);
        ASSERT_TRUE(WaitUntil([&] { return !PalmWaypoint(name); }));
    }
    void DropRoute(const QString& name) {
        TPalmLib(Palm().DataFolder()).DeleteRoute(name);
        ASSERT_TRUE(WaitUntil([&] { return !PalmRoute(name); }));
    }
    void DropTrack(const QString& name) {
        TPalmLib(Palm().DataFolder()).DeleteTrack(name);
        ASSERT_TRUE(WaitUntil([&] { return !PalmTrack(name); }));
    }

    static void ChooseFields(QDialog& dialog, const QStringList& titles) {
        for (const QString& title : titles) {
            Child<QListWidget>(dialog, "FieldsListBox").findItems(title, Qt::MatchExactly).at(0)->setSelected(true);
            Press(dialog, "CopyButton");
        }
    }
    /// Runs the print command, whose fields dialog waits while `drop` has the organiser drop records, and prints the
    /// table of that field to the PDF file `table.pdf` below HOME. With `dropAtNextFile`, the question whether the
    /// second table replaces its numbered file waits while that drops records.
    void PrintDropping(const QString& command, const QString& field, const std::function<void()>& drop,
                       const std::function<void()>& dropAtNextFile = {}) {
        QFile::remove(HomePath("table.pdf"));
        User.Accept("PrintFieldsDialog",
                    [&](QDialog& dialog) {
                        drop();
                        ChooseFields(dialog, {field});
                        Press(dialog, "SetupButton");
                    })
            .Handle("PrinterDialog", [](QDialog& dialog) {
                static_cast<QPrintDialog&>(dialog).printer()->setOutputFileName(HomePath("table.pdf"));
                dialog.done(QDialog::Accepted);
            });
        if (dropAtNextFile) {
            User.Handle("MessageBox", [&](QDialog& box) {
                dropAtNextFile();
                box.done(QMessageBox::Yes);
            });
        }
        Run(command);
        EXPECT_TRUE(User.Finished());
        EXPECT_TRUE(ReadWholeFile(HomePath("table.pdf")).startsWith("%PDF"));
    }

    /// The organiser's program adds the waypoints, of these names and latitudes in 1e-7 degrees.
    void AddOrganiserWaypoints(const std::vector<std::pair<QString, int>>& waypoints) {
        {
            TPalmLib other(Palm().DataFolder());
            const TPalmUpdate update(other);
            for (const auto& [name, latitude] : waypoints) {
                TPalmWaypoint waypoint;
                waypoint.Name = name;
                waypoint.Latitude = latitude;
                other.AddWaypoint(waypoint);
            }
        }
        ASSERT_TRUE(WaitUntil([&] { return PalmWaypoint(waypoints.back().first); }));
    }

private:
    /// The organiser holds the waypoints Quay, Pier, Buoy and Mole, the routes Trip and Loop through Mole, and the
    /// track Walk.
    void SynchroniseOrganiser() {
        AddOrganiserWaypoints({{"Quay", 515000000}, {"Pier", 515100000}, {"Buoy", 515200000}, {"Mole", 515300000}});
        {
            TPalmLib other(Palm().DataFolder());
            const TPalmUpdate update(other);
            for (const char* name : {"Trip", "Loop"}) {
                TPalmRoute route;
                route.Name = name;
                route.AddWaypointName("Mole");
                other.AddRoute(route);
            }
            TPalmTrack walk;
            walk.Name = "Walk";
            walk.AddPoint({.Latitude = 515000000, .Longitude = 10000000, .Time = 1000000000});
            walk.AddPoint({.Latitude = 515100000, .Longitude = 10000000, .Time = 1000000060});
            other.AddTrack(walk);
        }
        ASSERT_TRUE(WaitUntil([&] { return PalmRoute("Trip") && PalmRoute("Loop") && PalmTrack("Walk"); }));
    }

    QByteArray folders_ = qgetenv("XDG_DATA_DIRS");
};

/// Quay and Pier of the four are selected when the export starts.
TEST_F(MirrorUnderDialogs, AWaypointThatTheOrganiserDropsWhileTheExportAsksIsNotWritten) {
    enum class Moment { FileDialog, ScopeQuestion, FieldsDialog };
    for (const Moment moment : {Moment::FileDialog, Moment::ScopeQuestion, Moment::FieldsDialog}) {
        SCOPED_TRACE(static_cast<int>(moment));
        if (moment != Moment::FileDialog) AddOrganiserWaypoints({{"Quay", 515000000}});
        auto& window = App().Get<TCvnWPForm>();
        Waypoints().SetCurrentFolder(*Waypoints().FindFolder("Palm"));
        Run("Waypoints");
        window.Browser().Select({PalmWaypoint("Quay"), PalmWaypoint("Pier")});
        const auto dropAt = [&](Moment at) {
            return [this, at, moment](QDialog&) {
                if (at == moment) DropWaypoint("Quay");
            };
        };
        const QString out = HomePath(QString("out%1.txt").arg(static_cast<int>(moment)));
        User.File(out, "Text Files", dropAt(Moment::FileDialog))
            .Handle("WPFldrSelDlg",
                    [&](QDialog& dialog) {
                        dropAt(Moment::ScopeQuestion)(dialog);
                        Press(dialog, "SelectedButton");
                    })
            .Accept("ExportFieldsDialog", [&](QDialog& dialog) {
                dropAt(Moment::FieldsDialog)(dialog);
                ChooseFields(dialog, {"Name"});
            });
        Run("ExportWaypoints");
        EXPECT_TRUE(User.Finished());
        const QByteArray written = ReadWholeFile(out);
        EXPECT_TRUE(written.contains("Pier")) << written.toStdString();
        EXPECT_FALSE(written.contains("Quay")) << written.toStdString();
        EXPECT_FALSE(written.contains("Buoy") || written.contains("Mole")) << written.toStdString();
    }
}

TEST_F(MirrorUnderDialogs, ALineThatTheOrganiserDropsWhileItsFileIsChosenIsNotWritten) {
    Routes().SetCurrentFolder(*Routes().FindFolder("Palm"));
    Run("Routes");
    App().Get<TCvnRouteForm>().SelectRoute(*PalmRoute("Trip"));
    User.File(HomePath("trip.rte"), "Corvane Route Files", [&](QDialog&) { DropRoute("Trip"); });
    Run("ExportRoutes");

    Tracks().SetCurrentFolder(*Tracks().FindFolder("Palm"));
    Run("Tracks");
    App().Get<TGPSTrackForm>().Browser().Select({PalmTrack("Walk")});
    User.File(HomePath("walk.trk"), "Corvane Track Files", [&](QDialog&) { DropTrack("Walk"); });
    Run("ExportTracks");
    EXPECT_TRUE(User.Finished());
    EXPECT_FALSE(QFileInfo::exists(HomePath("trip.rte")));
    EXPECT_FALSE(QFileInfo::exists(HomePath("walk.trk")));
}

/// A plotter file's name of more than letters, digits and '_' brings a question before the file is written.
TEST_F(MirrorUnderDialogs, WhatTheOrganiserDropsWhileAPlotterFileNameIsQuestionedIsNotWritten) {
    struct TCase {
        QString Window, Command, Filter, File;
        std::function<void()> Select, Drop;
        /// Whether the export asks whether the selected waypoints go or all.
        bool AsksScope = false;
    };
    const TCase cases[] = {
        {"Waypoints", "ExportWaypoints", "Brontal Plotter Markers", "bad-name.mrk",
         [&] {
             Waypoints().SetCurrentFolder(*Waypoints().FindFolder("Palm"));
             App().Get<TCvnWPForm>().Browser().Select({PalmWaypoint("Quay"), PalmWaypoint("Pier")});
         },
         [&] { DropWaypoint("Quay"); }, true},
        {"Routes", "ExportRoutes", "Brontal Plotter Route", "bad-name.rut",
         [&] {
             Routes().SetCurrentFolder(*Routes().FindFolder("Palm"));
             App().Get<TCvnRouteForm>().SelectRoute(*PalmRoute("Trip"));
         },
         [&] { DropRoute("Trip"); }},
        {"Tracks", "ExportTracks", "Brontal Plotter Track", "bad-name.trk",
         [&] {
             Tracks().SetCurrentFolder(*Tracks().FindFolder("Palm"));
             App().Get<TGPSTrackForm>().Browser().Select({PalmTrack("Walk")});
         },
         [&] { DropTrack("Walk"); }},
    };
    for (const TCase& which : cases) {
        SCOPED_TRACE(which.Command.toStdString());
        Run(which.Window);
        which.Select();
        User.File(HomePath(which.File), which.Filter);
        if (which.AsksScope) User.Handle("WPFldrSelDlg", [](QDialog& dialog) { Press(dialog, "SelectedButton"); });
        User.Handle("MessageBox", [&](QDialog& box) {
            which.Drop();
            box.done(QMessageBox::Yes);
        });
        Run(which.Command);
        EXPECT_TRUE(User.Finished());
    }
    // The markers file holds the selected waypoint that is left; no route or track was written.
    EXPECT_EQ(Probe({"data", HomePath("bad-name.mrk")})[0].toObject()["waypoints"].toInt(), 1);
    EXPECT_FALSE(QFileInfo::exists(HomePath("bad-name.rut")));
    EXPECT_FALSE(QFileInfo::exists(HomePath("bad-name.trk")));
}

TEST_F(MirrorUnderDialogs, ATrackThatTheOrganiserDropsWhileTheShapeFileIsChosenIsNotWritten) {
    TCvn3Track& kept = Tracks().NewTrackInFolderPath("Kept", "\\Tracks");
    TCvnTrackPoint point;
    point.Location = {46.3, 7.7};
    kept.SetPoints({point, point});
    User.File(HomePath("walks.shp"), {}, [&](QDialog&) { DropTrack("Walk"); });
    ExportTracksAsShapes(&App().Get<TGPSTrackForm>(), {.Tracks = {PalmTrack("Walk"), &kept}});
    EXPECT_TRUE(User.Finished());
    EXPECT_THAT(RunTool("ogrinfo", {"-al", "-so", HomePath("walks.shp")}).toStdString(),
                testing::HasSubstr("Feature Count: 1"));
}

TEST_F(MirrorUnderDialogs, AnItemThatTheOrganiserDropsWhileThePrintIsSetUpIsNotPrinted) {
    Waypoints().SetCurrentFolder(*Waypoints().FindFolder("Palm"));
    Run("Waypoints");
    PrintDropping("PrintWaypoints", "Name", [&] { DropWaypoint("Buoy"); });

    // Of the two routes, only the one that stays gets its table.
    Routes().SetCurrentFolder(*Routes().FindFolder("Palm"));
    Run("Routes");
    App().Get<TCvnRouteForm>().Browser().Select({PalmRoute("Trip"), PalmRoute("Loop")});
    ASSERT_EQ(App().Get<TCvnRouteForm>().SelectedRoutes().size(), 2u);
    PrintDropping("PrintRoutes", "Number", [&] { DropRoute("Trip"); });
    EXPECT_FALSE(QFileInfo::exists(HomePath("table (2).pdf")));
}

TEST_F(MirrorUnderDialogs, ARouteThatTheOrganiserDropsWhileItsTableFileIsQuestionedIsNotPrinted) {
    WriteHomeFile("table (2).pdf", "kept");
    Routes().SetCurrentFolder(*Routes().FindFolder("Palm"));
    Run("Routes");
    App().Get<TCvnRouteForm>().Browser().Select({PalmRoute("Trip"), PalmRoute("Loop")});
    // The first table is printed by then: what the organiser drops is the second route, whichever it is.
    PrintDropping(
        "PrintRoutes", "Number", [] {},
        [&] {
            {
                TPalmLib organiser(Palm().DataFolder());
                const TPalmUpdate update(organiser);
                organiser.DeleteRoute("Trip");
                organiser.DeleteRoute("Loop");
            }
            ASSERT_TRUE(WaitUntil([&] { return !PalmRoute("Trip") && !PalmRoute("Loop"); }));
        });
    EXPECT_EQ(ReadWholeFile(HomePath("table (2).pdf")), "kept");
}

/// The profile of a track of the Palm folder closes when the organiser drops the track, also while its print
/// dialog is open: the dialog goes with it, and nothing is printed.
TEST_F(MirrorUnderDialogs, AProfileWhoseTrackTheOrganiserDropsWhileItsPrintIsSetUpCloses) {
    Tracks().SetCurrentFolder(*Tracks().FindFolder("Palm"));
    Run("Tracks");
    App().Get<TGPSTrackForm>().SelectTrack(*PalmTrack("Walk"));
    Run("TrackProfile");
    QPointer<TCvnProfiler> profile;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* shown = qobject_cast<TCvnProfiler*>(window); shown && shown->isVisible()) profile = shown;
    }
    ASSERT_TRUE(profile);
    QFile::remove(HomePath("profile.pdf"));
    User.Handle("", [&](QDialog& dialog) {
        const QPointer<QDialog> printing(&dialog);
        static_cast<QPrintDialog&>(dialog).printer()->setOutputFileName(HomePath("profile.pdf"));
        DropTrack("Walk");
        Settle();
        if (printing) printing->done(QDialog::Accepted);
    });
    Press(*profile, "PrintProfile");
    Settle();
    EXPECT_TRUE(User.Finished());
    EXPECT_FALSE(profile);
    EXPECT_FALSE(QFileInfo::exists(HomePath("profile.pdf")));
}

/// A photo taken beside Lund, a waypoint of the Palm folder: the user says that it joins Lund, after the organiser
/// dropped Lund while the question waited. The photo becomes a waypoint of its own.
TEST_F(MirrorUnderDialogs, APhotoWhoseNearWaypointTheOrganiserDropsWhileTheUserIsAskedGetsAWaypointOfItsOwn) {
    REQUIRE_SAMPLES();
    const QString photo = WriteHomeFile("harbour.jpg", ReadWholeFile(SamplePath("photo/lund.jpg")));
    {
        TPalmLib other(Palm().DataFolder());
        const TPalmUpdate update(other);
        TPalmWaypoint lund;
        lund.Name = "Lund";
        lund.Latitude = 556981666;
        lund.Longitude = 131953888;
        other.AddWaypoint(lund);
    }
    ASSERT_TRUE(WaitUntil([&] { return PalmWaypoint("Lund"); }));
    Run("Waypoints");
    User.Files({photo}).Handle("MessageBox", [&](QDialog& box) {
        EXPECT_TRUE(static_cast<QMessageBox&>(box).text().startsWith("Lund is less than 50 m from the import image."));
        Screenshot(box, "photo_near_a_palm_waypoint_asked");
        DropWaypoint("Lund");
        box.done(QMessageBox::No);
    });
    Press(App().Get<TCvnWPForm>(), "ImportButton");
    EXPECT_TRUE(User.Finished());
    std::vector<TCvnWP*> holding = Waypoints().AllItems();
    std::erase_if(holding, [&](const TCvnWP* waypoint) { return !waypoint->Links().contains(photo); });
    ASSERT_EQ(holding.size(), 1);
    EXPECT_NE(holding.front()->Name(), "Lund");
    EXPECT_NEAR(holding.front()->Location().Latitude, 55.6981666666667, 1e-9);
    Screenshot(App().Get<TCvnWPForm>(), "photo_waypoint_of_its_own");
}

/// A Lowrance file holds a waypoint, a route and a track of the names of the organiser's Quay, Trip and Walk; each is
/// sent up to the file, and the organiser drops it while the user is asked whether it replaces the file's own. Yes then
/// replaces nothing: the file keeps its own, and nothing of the dropped item comes into it.
TEST_F(MirrorUnderDialogs, AnItemThatTheOrganiserDropsWhileTheLowranceFileAsksAboutItsNameLeavesTheFilesOwn) {
    TUsrContents contents;
    contents.Waypoints = {{.Name = "Quay", .Location = {45, 14}}};
    contents.Routes = {{.Name = "Trip", .Points = {{"Quay", {45, 14}}}}};
    contents.Tracks = {{.Name = "Walk", .Points = {TCvnExchangeTrackPoint{.Location = {45, 14}}}}};
    const QString path = WriteHomeFile("trip.usr", WriteUsrFile(contents));
    struct TCase {
        const char* Page;
        int Tab;
        std::function<TItemId()> Item;
        std::function<void()> Drop;
    };
    const TCase cases[] = {
        {"Waypoints", 0, [&] { return PalmWaypoint("Quay"); }, [&] { DropWaypoint("Quay"); }},
        {"Routes", 1, [&] { return PalmRoute("Trip"); }, [&] { DropRoute("Trip"); }},
        {"Tracks", 2, [&] { return PalmTrack("Walk"); }, [&] { DropTrack("Walk"); }},
    };
    for (const TCase& each : cases) {
        SCOPED_TRACE(each.Page);
        TUsrContents after;
        bool modified = true;
        User.File(path).Handle("LowranceExchangeForm", [&](QDialog& dialog) {
            auto& window = static_cast<TLowranceExchangeForm&>(dialog);
            Child<QTabWidget>(window, "PageControl").setCurrentIndex(each.Tab);
            auto& sheet = Child<QWidget>(window, QString(each.Page) + "TabSheet");
            sheet.findChild<TLibraryBrowser*>()->Select({each.Item()});
            Press(window, "Upload" + QString(each.Page) + "Button");
            Screenshot(window, QString("lowrance_keeps_its_own_") + each.Page);
            after = window.Contents();
            modified = window.Modified();
            // Past the question about unsaved changes, which an item wrongly copied would raise.
            window.done(QDialog::Rejected);
        });
        User.Handle("MessageBox", [&](QDialog& box) {
            EXPECT_TRUE(static_cast<QMessageBox&>(box).text().contains("already exists"));
            each.Drop();
            box.done(QMessageBox::Yes);
        });
        Run("LowranceExchange");
        EXPECT_TRUE(User.Finished());
        EXPECT_FALSE(modified);
        // The file stores its positions to about a metre.
        const auto isTheFilesOwn = [](const TLatLong& place) {
            return std::abs(place.Latitude - 45) < 1e-4 && std::abs(place.Longitude - 14) < 1e-4;
        };
        ASSERT_EQ(after.Waypoints.size(), 1U) << "no waypoint of the dropped item";
        EXPECT_TRUE(isTheFilesOwn(after.Waypoints.front().Location));
        ASSERT_EQ(after.Routes.size(), 1U);
        EXPECT_TRUE(isTheFilesOwn(after.Routes.front().Points.front().Location));
        ASSERT_EQ(after.Tracks.size(), 1U);
        EXPECT_TRUE(isTheFilesOwn(after.Tracks.front().Points.front().Location));
    }
}

}  // namespace
