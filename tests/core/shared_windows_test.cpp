/*
 * Runs the shared dialogs and small windows as a user would see them. TDialogScript is told
 * beforehand what to do in each modal dialog, because the call that opens one returns only after
 * it is closed. Display mode, profile, URL handlers and settings are shared by the whole program,
 * so tests set what they depend on. The last tests work out window positions at the edges of a
 * screen.
 */
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>

#include "core/graphics/display_mode.h"
#include "core/profile/app_profile.h"
#include "core/ui/edge_snap.h"
#include "core/ui/print_table.h"
#include "core/ui/progress_form.h"
#include "core/ui/prompts.h"
#include "core/ui/splash_screen.h"
#include "core/ui/timed_message.h"
#include "core/ui/tool_cursors.h"
#include "core/ui/windows.h"
#include "support/dialog_script.h"
#include "support/test_support.h"

TEST(SharedWindows, ProgressCountsAndFitsItsTexts) {
    TProgressForm progress;
    progress.SetMax(10);
    progress.show();
    progress.SetPosition(2);
    progress.StepIt();
    EXPECT_EQ(Child<QLabel>(progress, "InfoLabel").text(), "3 of 10");
    const QSize first = progress.size();
    progress.SetHeading("Exporting the approaches to the harbour and all its anchorages");
    Screenshot(progress, "progress");
    // The long heading needs more room. Clearing it gives back the height but not the width, so
    // the window doesn't jump between narrow and wide.
    EXPECT_GT(progress.height(), first.height());
    progress.SetHeading({});
    EXPECT_EQ(progress.height(), first.height());
    EXPECT_GT(progress.width(), first.width());
    progress.SetMessage("Copying");
    progress.StepIt();
    // A message takes the place of the count, and later steps don't overwrite it.
    EXPECT_EQ(Child<QLabel>(progress, "InfoLabel").text(), "Copying");
}

TEST(SharedWindows, ProgressShowsEachStepOfAShortRunAndThinsALongOne) {
    // A slow step after a quick one must not leave the count of the step before on the screen for its whole length.
    struct TPaintCounter : QObject {
        int Paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++Paints;
            // False lets the event go on to the label, which still has to paint itself.
            return false;
        }
    };
    // Steps, then the fewest and the most paints allowed. Ten steps must paint ten times, while
    // 50,000 may paint 2000 times at most, so that painting doesn't slow the work down.
    for (const auto& [steps, fewest, most] : {std::tuple{10, 10, 10}, std::tuple{50000, 100, 2000}}) {
        TProgressForm progress;
        progress.SetMax(steps);
        progress.show();
        TPaintCounter counter;
        Child<QLabel>(progress, "InfoLabel").installEventFilter(&counter);
        for (int step = 1; step <= steps; ++step) {
            progress.SetPosition(step);
            if (steps == 10) {
                // No event loop runs between the steps, so the paint must happen inside
                // SetPosition itself.
                EXPECT_EQ(counter.Paints, step) << "the count of step " << step << " is on the screen";
            }
        }
        EXPECT_GE(counter.Paints, fewest) << steps;
        EXPECT_LE(counter.Paints, most) << steps;
    }
}

TEST(SharedWindows, ATimedMessageClosesByItselfOrWhenAsked) {
    TManualClock clock;
    QWidget owner;
    QPointer<TTimedMessageForm> shown = ShowTimedMessage(&owner, "No larger scale maps found");
    ASSERT_TRUE(shown && shown->isVisible());
    EXPECT_EQ(Child<QLabel>(*shown, "MessageLabel").text(), "No larger scale maps found");
    EXPECT_FALSE(shown->isModal()) << "nobody waits for it";
    // 2.9 seconds, then 3.1 in all: just before and just after the three-second limit, without any
    // real waiting.
    clock.Advance(std::chrono::milliseconds(2900));
    ASSERT_TRUE(shown && shown->isVisible());
    clock.Advance(std::chrono::milliseconds(200));
    // Deletion is only posted, and no event loop runs here to carry it out. Once it is done, the
    // QPointer becomes null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(shown) << "it goes after three seconds";

    QPointer<TTimedMessageForm> closed = ShowTimedMessage(&owner, "Printing Map.");
    Press(*closed, "CloseButton");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(closed);
}

TEST(SharedWindows, SplashShowsTheStatusAndGrowsForItsLines) {
    GetAppProfile().StartInTidelaneMode = true;
    auto splash = ShowSplashScreen();
    const QImage first = Screenshot(*splash, "splash");
    ShowSplashStatus("Loading");
    // The picture is compared because the status is painted on the screen; a change of any pixel
    // is enough.
    EXPECT_NE(splash->grab().toImage(), first);
    for (int line = 0; line < 4; ++line) splash->AddLine("Line", true);
    EXPECT_GT(splash->height(), first.height());
    splash.reset();
    // With none open the status goes nowhere: no splash screen comes up for it.
    ShowSplashStatus("Nobody listens");
    EXPECT_TRUE(std::ranges::none_of(QApplication::topLevelWidgets(), [](const QWidget* window) {
        return window->isVisible() && window->objectName() == "SplashScreen";
    }));
}

TEST(SharedWindows, FolderChoiceFollowsTypingAndRefusesAMistypedFolder) {
    WriteHomeFile("charts/north/a", "x");
    SetDisplayMode(DisplayMode::Night);
    TDialogScript user;
    user.Accept("DirSelectDlg", [](QDialog& dialog) {
        // The text must stay as typed, with its slash at the end; tidying it up would disturb
        // somebody who is still typing.
        Child<QLineEdit>(dialog, "FolderEdit").setText(HomePath("charts/north/"));
        EXPECT_EQ(Child<QLineEdit>(dialog, "FolderEdit").text(), HomePath("charts/north/"));
        // The parent of charts/north/ is charts, which is the folder returned. The starting
        // folder, gone, doesn't exist and is no obstacle.
        Press(dialog, "ParentFolder");
        Screenshot(dialog, "folder-night");
    });
    EXPECT_EQ(ChooseFolder(nullptr, "Maps", HomePath("gone")), HomePath("charts"));

    SetDisplayMode(DisplayMode::Day);
    user.Accept("DirSelectDlg",
                [](QDialog& dialog) {
                    // A valid folder first, then a mistyped one. After Cancel in the message the
                    // answer is the starting folder, charts, and not the home folder last
                    // recognised.
                    Child<QLineEdit>(dialog, "FolderEdit").setText(HomePath());
                    Child<QLineEdit>(dialog, "FolderEdit").setText(HomePath("chrts"));
                    Screenshot(dialog, "folder-day");
                })
        .Message("Not a valid directory", QMessageBox::Cancel);
    EXPECT_EQ(ChooseFolder(nullptr, "Maps", HomePath("charts")), HomePath("charts"));
}

TEST(SharedWindows, TextPrompt) {
    SetDisplayMode(DisplayMode::Dusk);
    const auto type = [](QDialog& dialog) {
        // The old text is selected when the dialog opens, so inserting replaces it and the result
        // is "new" without any of "old".
        Child<QLineEdit>(dialog, "TextEdit").insert("new");
        Screenshot(dialog, "prompt-dusk");
    };
    TDialogScript user;
    user.Accept("EditStringDlg", type).Reject("EditStringDlg", type);
    EXPECT_EQ(AskForText(nullptr, "Rename", "Name:", "old"), "new");
    EXPECT_FALSE(AskForText(nullptr, "Rename", "Name:", "old"));
}

TEST(SharedWindows, AResourcesPageIsAskedForOnceAndThenOpened) {
    // A text browser has a slot of the right kind to stand in for the browser.
    QTextBrowser browser;
    QList<QUrl> opened;
    QObject::connect(&browser, &QTextBrowser::anchorClicked, [&](const QUrl& link) { opened << link; });
    // Links of this kind now go to the text browser, whose anchorClicked signal passes them to the
    // list above. No real browser starts.
    QDesktopServices::setUrlHandler("https", &browser, "anchorClicked");
    const TSetting<QString> address{"Test", "Resources", {}};
    TDialogScript user;
    user.Reject("EditStringDlg");
    // Rejecting the prompt opens nothing and stores nothing, so the next call asks again.
    OpenResourcesPage(nullptr, address, "Internet Resources", "Web page:");
    EXPECT_TRUE(opened.isEmpty());
    user.Accept("EditStringDlg",
                [](QDialog& dialog) { Child<QLineEdit>(dialog, "TextEdit").setText("file:///bin/sh"); })
        .Accept("EditStringDlg",
                [](QDialog& dialog) { Child<QLineEdit>(dialog, "TextEdit").setText(" https://example.org/data "); });
    // The file address is refused and the prompt comes back. The second answer is stored without
    // its leading space, and the call after this one opens it unasked.
    OpenResourcesPage(nullptr, address, "Internet Resources", "Web page:");
    OpenResourcesPage(nullptr, address, "Internet Resources", "Web page:");
    // The handler is registered for the whole program and refers to a browser that ends with this
    // test.
    QDesktopServices::unsetUrlHandler("https");
    EXPECT_EQ(opened, (QList<QUrl>{QUrl("https://example.org/data"), QUrl("https://example.org/data")}));
    EXPECT_EQ(address.Get(), "https://example.org/data");
    EXPECT_TRUE(user.Finished());
}

TEST(SharedWindows, EveryToolHasItsOwnCursorByDayAndByNight) {
    QList<QImage> seen;
    for (const DisplayMode mode : {DisplayMode::Day, DisplayMode::Night}) {
        SetDisplayMode(mode);
        // The loop relies on QuorrelEvent being the last value and on the values having no gaps; a
        // cursor added behind it would go unchecked. The list is kept across both modes, so a
        // night picture must also differ from each day one.
        for (int tool = 0; tool <= static_cast<int>(MapCursor::QuorrelEvent); ++tool) {
            const QImage picture = ToolCursor(static_cast<MapCursor>(tool)).pixmap().toImage();
            EXPECT_FALSE(seen.contains(picture)) << tool;
            seen << picture;
        }
    }
}

TEST(SharedWindows, TableRunsOverPages) {
    TCvnPrintTable table{"Route", {"Name", "Leg"}, {}, {false, true}};
    for (int row = 0; row < 120; ++row) table.Rows.push_back({QString("Mark %1").arg(row), QString::number(row * 9)});
    QPdfWriter pdf(HomePath("table.pdf"));
    // The result is the number of pages. It depends on the font size and on the page size of the
    // PDF writer, so changing either may change the 3.
    EXPECT_EQ(PrintTable(pdf, table, QFont("DejaVu Sans", 12), QFont("DejaVu Sans", 12), true), 3);
}

TEST(SharedWindows, AWindowDraggedToAScreenEdgeHoldsThereUntilTheDragOutgrowsTheSnapDistance) {
    const QSize screen(1000, 800);
    const struct {
        QPoint Proposed;
        QPoint Placed;
    } drag[] = {
        {{5, 300}, {0, 300}},                              // pulled onto the left edge
        {{4, 300}, {0, 300}},                              // four more to the right are swallowed
        {{2, 300}, {11, 300}},                             // two more, and it is where the drag would have put it
        {{11, 695}, {11, 700}},                            // the bottom edge: 100 high, so its bottom is 800
        {{11, 705}, {11, 700}}, {{897, 690}, {900, 690}},  // the right edge, while the bottom one lets go
    };
    // One state serves the whole drag. It remembers how far the edge has held the window back: 5
    // pixels, then 5 + 4 = 9, and with 2 more 11, at which the window is let go to 11.
    TSnapState state;
    for (const auto& [proposed, placed] : drag) {
        QRect frame(proposed, QSize(100, 100));
        // Each proposal starts from the last placed position, not from where the mouse would be.
        // At the bottom edge 5 pixels were gained and then given back, so a move up by 10 frees
        // the window at 690.
        SnapFormToScreenEdges(frame, state, screen);
        EXPECT_EQ(frame.topLeft(), placed) << proposed.x() << ' ' << proposed.y();
        EXPECT_EQ(frame.size(), QSize(100, 100));
    }
}

TEST(SharedWindows, AMovedWindowSnapsToTheScreenEdge) {
    QWidget window;
    window.resize(200, 150);
    SnapToScreenEdges(window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.move(6, 200);
    // The window system reports moves later, so the position is polled for up to two seconds.
    EXPECT_TRUE(QTest::qWaitFor([&window] { return window.frameGeometry().left() == 0; }, 2000));
}

TEST(SharedWindows, AWindowWithItsCornerOffEveryScreenComesBackToTheMiddleOfTheFirst) {
    // QRect::right() and bottom() are the last pixels inside, so right() + 1 in the last case is
    // just off the screen.
    const QRect area = QGuiApplication::screens().front()->availableGeometry();
    const struct {
        QRect Stored;
        QRect Placed;
    } cases[] = {
        {{area.topLeft(), QSize(300, 200)}, {area.topLeft(), QSize(300, 200)}},  // the corner may touch the edges
        {{area.right() - 10, area.bottom() - 10, 300, 200}, {area.right() - 10, area.bottom() - 10, 300, 200}},
        {{-32000, -32000, 300, 200}, {area.center() - QPoint(149, 99), QSize(300, 200)}},  // a minimised place
        {{area.left() + 50, area.top() - 20, 300, 200},  // the title bar above the screen
         {area.center() - QPoint(149, 99), QSize(300, 200)}},
        {{area.right() + 1, area.top(), area.width() + 40, 200},  // too wide: cut to the area
         {area.left(), area.center().y() - 99, area.width(), 200}},
    };
    for (const auto& [stored, placed] : cases) {
        QWidget window;
        window.setGeometry(stored);
        // The window is not shown, so no window manager alters the geometry. For a size of 300 by
        // 200 the centre lies 149 and 99 pixels from the corner, which gives the offsets above.
        RestoreMainFormPlacement(window);
        EXPECT_EQ(window.geometry(), placed) << stored.x() << ' ' << stored.y();
    }
}
