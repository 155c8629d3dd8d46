/*
 * Checks that help opens the guide at the section that belongs to the place the user asked from. A
 * journey presses F1 or a help button, and the helpers then find the guide among the top-level
 * windows, read the heading at its top and delete it. Because reading also closes the guide, each
 * reading needs a new request for help.
 */
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

#include "app/ui/guide_window.h"
#include "support/app/journey.h"

namespace {

QWidget* OpenGuide() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto guide = std::ranges::find(windows, "Guide", &QObject::objectName);
    // The end of the list is tested first, as there is nothing to dereference there. A hidden
    // guide counts as none.
    return guide == windows.end() || (*guide)->isHidden() ? nullptr : *guide;
}

/// The heading at the top of the open guide, which is then closed; empty when no guide is open.
QString SectionInView() {
    QWidget* guide = OpenGuide();
    if (!guide) return {};
    Settle();
    // Takes the text block under a point near the top left corner of the view, which is the
    // heading if the guide was scrolled to its section.
    const QString heading = Child<QTextBrowser>(*guide, "GuideText").cursorForPosition({50, 10}).block().text();
    // Deleted so that the next look cannot find this guide again and take it for a newly opened
    // one.
    delete guide;
    return heading;
}

QString PressF1(QWidget& window) {
    // The key goes to the widget with the focus, as from a real keyboard, or to the window if none
    // has it.
    QWidget* inHand = window.focusWidget() ? window.focusWidget() : &window;
    QTest::keyClick(inHand, Qt::Key_F1);
    return SectionInView();
}

QStringList AnchorsOfTheGuide() {
    QFile file(":/guide/guide.html");
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList anchors;
    static const QRegularExpression anchor(R"(<a name="([a-z]+)\")");
    for (const auto& match : anchor.globalMatch(QString::fromUtf8(file.readAll()))) anchors << match.captured(1);
    return anchors;
}

}  // namespace

TEST_F(Journey, F1InADialogOpensTheGuideAtItsSectionAsItsHelpButtonDoes) {
    struct TCase {
        const char* Command;
        const char* Dialog;
        const char* Heading;
    };
    const TCase cases[] = {
        {"Preferences", "CvnPrefsDlg", "Units and positions"},
        {"Orientation", "CvnOrientationDlg", "The view"},
        {"Dgps", "DGPSDlg", "Connecting a receiver"},
        {"RouteOptions", "RouteSettingsDlg", "Planning and following a route"},
    };
    for (const TCase& test : cases) {
        QString byKey, byButton;
        User.Reject(test.Dialog, [&](QDialog& dialog) {
            byKey = PressF1(dialog);
            // PressF1 has already removed its guide, so the heading read next comes from the
            // button alone.
            Press(dialog, "HelpButton");
            byButton = SectionInView();
        });
        Run(test.Command);
        EXPECT_EQ(byKey, QString(test.Heading)) << test.Dialog;
        EXPECT_EQ(byButton, QString(test.Heading)) << test.Dialog;
    }
}

TEST_F(Journey, F1InALibraryWindowOrPanelOpensItsSection) {
    struct TCase {
        const char* Command;
        const char* Window;
        const char* Heading;
    };
    const TCase cases[] = {
        {"Waypoints", "CvnWPForm", "Waypoints"},
        {"Routes", "CvnRouteForm", "Planning and following a route"},
        {"Tracks", "GPSTrackForm", "Tracks"},
        {"Ais", "AllVesselsPageSheet", "AIS"},
    };
    for (const TCase& test : cases) {
        Run(test.Command);
        auto& window = Child<QWidget>(Window(), test.Window);
        window.setFocus();
        EXPECT_EQ(PressF1(window), QString(test.Heading)) << test.Window;
    }
}

TEST_F(Journey, F1OnTheMapOpensTheFirstSteps) {
    EXPECT_EQ(PressF1(Window()), "Corvane");
}

TEST_F(Journey, EveryTopicLeadsToASectionOfTheGuide) {
    const QStringList anchors = AnchorsOfTheGuide();
    for (const char* section : {"maps", "receiver", "routes", "ais", "weather", "exchange"}) {
        EXPECT_TRUE(anchors.contains(section)) << section;
    }
    // Online maps have their section at the end, added on its own; a topic without its section opens the start.
    for (int topic = 0; topic < 10000; ++topic) {
        // The range also covers numbers without a topic of their own; those too must lead to a
        // section that exists.
        const QString section = GuideSectionOf(topic);
        EXPECT_TRUE(section == "online" || anchors.contains(section)) << topic << " " << qPrintable(section);
    }
}

TEST_F(Journey, GettingElevationDataOpensTheGuideAtItsHeights) {
    Run("GettingElevationData");
    EXPECT_EQ(SectionInView(), "Heights, profiles and 3D");
}
