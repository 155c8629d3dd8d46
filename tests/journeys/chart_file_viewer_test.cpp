#include <QListWidget>
#include <QPointer>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

#include "charts/s57/s57_codes.h"
#include "mapview/map_view.h"
#include "platform/clock.h"
#include "support/app/journey.h"
#include "support/charts/s57_builder.h"

namespace {

// The cell's coordinates are in hundredths of a degree.
constexpr TLatLong Buoy{0.5, 0.5};

QString WriteBuoyWithNote() {
    WriteHomeFile("Cells/NOTE.TXT", "Lit at night");
    return TS57Builder{}
        .AddSquare(1, S57Class::DEPARE, 0, 0, 100)
        .AddPoint(2, S57Class::BOYLAT, 50, 50, {{S57Attr::TXTDSC, QString("NOTE.TXT")}})
        .Write("Cells/XX5TEST1.000");
}

/// Picks with the mouse the first object of the query window that lists a line starting so, and gives that line.
QListWidgetItem* PickObjectWith(const QWidget& window, const QString& start) {
    auto& tree = Child<QTreeWidget>(window, "TreeView");
    auto& list = Child<QListWidget>(window, "AttributeList");
    for (QTreeWidgetItemIterator item(&tree); *item; ++item) {
        const QRect place = tree.visualItemRect(*item);
        if (place.isEmpty()) continue;
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, place.center());
        const QList<QListWidgetItem*> found = list.findItems(start, Qt::MatchStartsWith);
        if (!found.isEmpty()) return found.front();
    }
    return nullptr;
}

}  // namespace

// The note of a buoy opens from the Chart Query window, which goes with its chart. A map handed over by a second start
// meanwhile opens only once the note is closed, and the click that opened the note is over by then.
TEST_F(Journey, TheNoteOfAQueriedObjectHoldsTheChartUntilItIsClosed) {
    using namespace std::chrono_literals;
    TManualClock clock;
    const QString cell = WriteBuoyWithNote();
    const QString other =
        TS57Builder{.Name = "XX5TEST2.000"}.AddSquare(1, S57Class::DEPARE, 0, 0, 100).Write("Other/XX5TEST2.000");
    auto& view = App().Get<TCvnMap>();
    view.OpenFile(cell);
    Settle();
    ASSERT_EQ(view.GetMapFileName(), cell);
    view.QueryFeaturesAt(Buoy);
    const QPointer<QWidget> window = Window().findChild<QWidget*>("S57QueryForm");
    ASSERT_TRUE(window);
    auto& list = Child<QListWidget>(*window, "AttributeList");
    QListWidgetItem* const note = PickObjectWith(*window, "Textual description");
    ASSERT_TRUE(note);

    bool shown = false;
    User.Reject("ShowFileForm", [&](QDialog& viewer) {
        shown = true;
        EXPECT_EQ(Child<QTextEdit>(viewer, "Memo").toPlainText(), "Lit at night");
        Window().OpenFiles({other});
        Settle();
        clock.Advance(1s);
        Settle();
        EXPECT_EQ(view.GetMapFileName(), cell) << "the chart stays while its note is open";
        Screenshot(viewer, "chart_note_while_another_map_waits");
    });
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(note).center());
    Settle();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(User.Finished());
    clock.Advance(1s);
    Settle();
    EXPECT_EQ(view.GetMapFileName(), other) << "the other map comes once the note is closed";
    EXPECT_FALSE(window) << "the query window went with its chart";
}

// The note opens one turn of the event loop after the click. A query that empties the tree within that turn, here a
// click beside the chart, leaves the note of the line that the user clicked to open.
TEST_F(Journey, ANoteOpensFromTheClickedLineWhenAnotherQueryComesFirst) {
    auto& view = App().Get<TCvnMap>();
    view.OpenFile(WriteBuoyWithNote());
    Settle();
    Run("QueryMode");
    QTest::mouseClick(&view.Host(), Qt::LeftButton, {}, view.LatLonToScreen(Buoy)->toPoint());
    auto& window = Child<QWidget>(Window(), "S57QueryForm");
    auto& list = Child<QListWidget>(window, "AttributeList");
    QListWidgetItem* const note = PickObjectWith(window, "Textual description");
    ASSERT_TRUE(note);
    view.SetVectorScale(view.GetVectorScale() * 8);
    Settle();
    const auto beside = view.LatLonToScreen({-0.2, -0.2});
    ASSERT_TRUE(beside && view.Host().rect().contains(beside->toPoint()));

    bool shown = false;
    User.Reject("ShowFileForm", [&](QDialog& viewer) {
        shown = true;
        EXPECT_EQ(Child<QTextEdit>(viewer, "Memo").toPlainText(), "Lit at night");
    });
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(note).center());
    QTest::mouseClick(&view.Host(), Qt::LeftButton, {}, beside->toPoint());
    EXPECT_EQ(Child<QTreeWidget>(window, "TreeView").topLevelItemCount(), 0) << "the second query found nothing";
    Settle();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(User.Finished());
}
