/*
 * Runs the exchange dialog between the libraries and a device against a card that lives in memory.
 * The fixture holds the contents of the card beside the three libraries; TFakeCard copies them
 * into its Data on reading and back on writing, so a test sees in Card just what was written.
 * Execute blocks while the dialog is open, so the work is done in a handler queued beforehand in a
 * TDialogScript, which ends by rejecting the dialog. Finished() then confirms that the script was
 * played to its end.
 */
#include <QListWidget>
#include <QTabWidget>

#include "core/ui/library_browser.h"
#include "gps/ui/exchange_dialog.h"
#include "gps/ui/select_device_dialog.h"
#include "libraries/routes/route_library.h"
#include "libraries/tracks/track_library.h"
#include "libraries/waypoints/waypoint_library.h"
#include "support/dialog_script.h"
#include "support/test_support.h"

using testing::HasSubstr;

namespace {

using enum DeviceCapability;

/// A card that holds its files in memory, and takes waypoints and tracks but no routes.
class TFakeCard : public TCvnDevice {
public:
    // Keeps a reference, so the contents must outlive the device; the device itself is handed over
    // to the dialog.
    explicit TFakeCard(TExchangeData& card) : card_(card) {
        Name = "Card";
        SaysSave = false;
        WaypointLimit = 2;
        Capabilities = PutWaypoints | TakeWaypoints | DeleteWaypoints | PutTracks | TakeTracks;
    }

    void ReadDevice() override {
        ReportProgress("Reading the card");
        Data = card_;
    }
    void WriteDevice() override { card_ = Data; }
    std::optional<QString> CheckWaypointRoom(std::size_t count) const override {
        // nullopt means that there is room: with a limit of 2, two waypoints pass and three bring
        // back the text for the refusal.
        if (count <= static_cast<std::size_t>(WaypointLimit)) return std::nullopt;
        return WaypointLimitText();
    }
    void ExtractMedia(const std::vector<TCvnExchangeWaypoint>& waypoints) override {
        for (const auto& waypoint : waypoints) Extracted.push_back(waypoint.Name);
    }

    std::vector<QString> Extracted;

private:
    TExchangeData& card_;
};

struct DeviceExchange : testing::Test {
    TCvnExchangeWaypoint Mark(const QString& name, const QString& group) {
        return {.Name = name, .Location = {54, 10 + Card.Waypoints.size() * 0.1}, .Folder = group};
    }

    std::vector<QString> Groups(const TExchangeData& data) {
        std::vector<QString> groups;
        for (const auto& waypoint : data.Waypoints) groups.push_back(waypoint.Name + "@" + waypoint.Folder);
        return groups;
    }

    TExchangeData Card;
    // RouteLibrary and Libraries are built from the members declared above them, so the order of
    // these lines matters.
    TWaypointLibrary WaypointLibrary;
    TRouteLibrary RouteLibrary{WaypointLibrary};
    TTrackLibrary TrackLibrary;
    TLibraries Libraries{WaypointLibrary, RouteLibrary, TrackLibrary};
};

}  // namespace

TEST_F(DeviceExchange, GroupsOfTheCardComeBackAsTheyWere) {
    Card.Waypoints = {Mark("Home", ""), Mark("Inn", "Trip\\Day 1")};
    TCvn4ExchangeDlg dialog(Libraries, nullptr);
    dialog.SetDevice(std::make_unique<TFakeCard>(Card));
    TDialogScript script;
    script.Handle("ExchangeDialog", [&](QDialog&) {
        auto& tabs = Child<QTabWidget>(dialog, "PageControl");
        EXPECT_TRUE(tabs.isTabVisible(0));
        EXPECT_FALSE(tabs.isTabVisible(1)) << "The card takes no routes";
        EXPECT_EQ(Child<QPushButton>(dialog, "SaveButton").text(), "Upload Changes");
        EXPECT_EQ(Child<QPushButton>(dialog, "DownloadAllWaypointButton").text(), "Copy All Waypoints From Card");
        EXPECT_FALSE(Child<QPushButton>(dialog, "OpenButton").isVisibleTo(&dialog));
        EXPECT_NE(dialog.DeviceSide(ExchangePage::Waypoints).Tree().FindFolder("\\Card\\Trip\\Day 1"), nullptr);

        // The limit of the card counts before anything is copied.
        TCvnWP& first = WaypointLibrary.AddWaypoint(&WaypointLibrary.MainFolder(), "First", {55, 11});
        // The waypoint is new since the dialog opened, so the list has to catch up before the row
        // can be selected.
        dialog.LibrarySide(ExchangePage::Waypoints).List().CatchUp();
        dialog.LibrarySide(ExchangePage::Waypoints).Select({&first});
        // The card already holds 2 of its 2 waypoints, so one more is refused and its tree stays
        // as it was.
        EXPECT_THROW(dialog.CopyToDevice(ExchangePage::Waypoints, false), ECvn4Dev);
        EXPECT_EQ(dialog.DeviceSide(ExchangePage::Waypoints).Tree().ItemCount(), 2u);

        TLibraryBrowser& side = dialog.DeviceSide(ExchangePage::Waypoints);
        side.List().CatchUp();
        // These are the waypoints directly in \Card, here Home alone, as Inn sits in a subfolder.
        // Deleting Home leaves one, so First now fits within the limit of 2.
        side.Select(side.Tree().FindFolder("\\Card")->ItemIds());
        dialog.DeleteDeviceItems(ExchangePage::Waypoints);
        dialog.CopyToDevice(ExchangePage::Waypoints, false);
        EXPECT_TRUE(dialog.Save());
        dialog.reject();
    });
    // The dialog was left by reject(), so Execute returns false although Save has already written
    // the card.
    EXPECT_FALSE(dialog.Execute());
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(Groups(Card), (std::vector<QString>{"First@", "Inn@Trip\\Day 1"}));
}

TEST_F(DeviceExchange, EachLibraryBrowsesFromItsTopAndGetsItsOwnFolderBackOnClosing) {
    TFolder& tracks = TrackLibrary.FolderOfPath("\\Tracks\\Sailing");
    TrackLibrary.SetCurrentFolder(tracks);
    TFolder& routes = RouteLibrary.FolderOfPath("\\Routes\\Trips");
    RouteLibrary.SetCurrentFolder(routes);
    {
        // The block ends the dialog's life before the folders are checked, so both closing and
        // destruction have had their turn to put them back.
        TCvn4ExchangeDlg dialog(Libraries, nullptr);
        dialog.SetDevice(std::make_unique<TFakeCard>(Card));
        TDialogScript script;
        script.Handle("ExchangeDialog", [&](QDialog&) {
            EXPECT_NE(TrackLibrary.CurrentFolder(), &tracks);
            EXPECT_NE(RouteLibrary.CurrentFolder(), &routes);
            dialog.reject();
        });
        dialog.Execute();
        EXPECT_TRUE(script.Finished());
    }
    EXPECT_EQ(TrackLibrary.CurrentFolder(), &tracks);
    EXPECT_EQ(RouteLibrary.CurrentFolder(), &routes);
}

TEST_F(DeviceExchange, PhotosComeAlongWhetherOneOrAllAreCopied) {
    Card.Waypoints = {Mark("Home", ""), Mark("Inn", "")};
    TCvn4ExchangeDlg dialog(Libraries, nullptr);
    auto card = std::make_unique<TFakeCard>(Card);
    // Taken before the move; moving the unique_ptr leaves the object where it is, so the reference
    // holds as long as the dialog keeps the device.
    const TFakeCard& device = *card;
    dialog.SetDevice(std::move(card));
    TDialogScript script;
    script.Handle("ExchangeDialog", [&](QDialog&) {
        TLibraryBrowser& side = dialog.DeviceSide(ExchangePage::Waypoints);
        side.List().CatchUp();
        side.Select({side.Tree().TopFolders().front()->ItemIds().back()});
        Press(dialog, "DownloadWaypointButton");
        EXPECT_EQ(device.Extracted, std::vector<QString>{"Inn"});
        // Emptied so that the second copy meets no waypoint from the first. Extracted is not
        // emptied, hence Inn, then Home and Inn.
        WaypointLibrary.ClearLibrary();
        Press(dialog, "DownloadAllWaypointButton");
        EXPECT_EQ(device.Extracted, (std::vector<QString>{"Inn", "Home", "Inn"}));
        dialog.reject();
    });
    dialog.Execute();
    EXPECT_TRUE(script.Finished());
}

TEST_F(DeviceExchange, TheChosenCardOpensOnThePageAskedFor) {
    TCardDeviceKind kind{.Type = 2, .Name = "Card"};
    std::vector<TDetectedCard> cards;
    // Captures cards by reference: while it is empty the chooser ends with the message, and
    // filling it later gives the chooser its two rows.
    kind.Detect = [&] { return cards; };
    kind.Create = [&](const TDetectedCard& card) {
        auto device = std::make_unique<TFakeCard>(Card);
        device->FileName = card.Root;
        return device;
    };
    {
        TDialogScript script;
        script.Message("No Card was found");
        EXPECT_FALSE(TSelectDeviceDlg(kind, Libraries, nullptr).Execute());
        EXPECT_TRUE(script.Finished());
    }
    cards = {{"Card (FIRST)", HomePath("first")}, {"Card (SECOND)", HomePath("second")}};
    TSelectDeviceDlg chooser(kind, Libraries, nullptr);
    // Tracks is the third page, so the tab index expected below is 2, even with the routes page in
    // between hidden.
    chooser.DataKind = ExchangePage::Tracks;
    TDialogScript script;
    script
        .Accept("SelectDeviceDialog",
                [](QDialog& dialog) { Child<QListWidget>(dialog, "DeviceListBox").setCurrentRow(1); })
        .Handle("ExchangeDialog", [](QDialog& dialog) {
            auto& exchange = static_cast<TCvn4ExchangeDlg&>(dialog);
            EXPECT_EQ(exchange.Device().FileName, HomePath("second"));
            EXPECT_EQ(Child<QTabWidget>(dialog, "PageControl").currentIndex(), 2);
            dialog.reject();
        });
    EXPECT_TRUE(chooser.Execute());
    EXPECT_TRUE(script.Finished());
}

TEST_F(DeviceExchange, ALibraryFolderDeletedWhileItsDeletionAsksIsLeftAlone) {
    TCvn4ExchangeDlg dialog(Libraries, nullptr);
    dialog.SetDevice(std::make_unique<TFakeCard>(Card));
    TDialogScript script;
    script.Handle("ExchangeDialog", [&](QDialog&) {
        const std::vector<std::pair<ExchangePage, TFolderTree*>> pages{{ExchangePage::Waypoints, &WaypointLibrary},
                                                                       {ExchangePage::Routes, &RouteLibrary},
                                                                       {ExchangePage::Tracks, &TrackLibrary}};
        for (const auto& [page, library] : pages) {
            // The path is kept as text because old refers to a folder that is gone once the
            // handler has run; the checks afterwards go by path alone.
            const QString path = library->TopFolders().front()->Path() + "\\Old";
            TFolder& old = library->FolderOfPath(path);
            library->SetCurrentFolder(old);
            // Another window, or the handheld's mirror, takes the folder while the question waits.
            script.Handle("MessageBox", [&](QDialog& box) {
                // Runs while the question is open, so Yes arrives for a folder that no longer
                // exists. It was also the current folder, and the library must still end up with
                // one.
                library->RemoveFolder(old);
                static_cast<QMessageBox&>(box).button(QMessageBox::Yes)->click();
            });
            emit dialog.LibrarySide(page).DeleteFolderRequested();
            EXPECT_EQ(library->FindFolder(path), nullptr) << path.toStdString();
            EXPECT_NE(library->CurrentFolder(), nullptr) << path.toStdString();
        }
        dialog.reject();
    });
    dialog.Execute();
    EXPECT_TRUE(script.Finished());
}
