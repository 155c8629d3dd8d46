#include <QListWidget>
#include <QPointer>
#include <QTest>
#include <QTextEdit>

#include "charts/s57/s57_codes.h"
#include "mapview/map_view.h"
#include "platform/clock.h"
#include "support/app/journey.h"
#include "support/charts/s57_builder.h"

namespace {

// The cell's coordinates are in hundredths of a degree.
constexpr TLatLong Buoy{0.5, 0.5};

}  // namespace

// The note of a buoy opens from the Chart Query window, which goes with its chart. A map handed over by a second start
// meanwhile opens only once the note is closed, and the click that opened the note is over by then.
TEST_F(Journey, TheNoteOfAQueriedObjectHoldsTheChartUntilItIsClosed) {
    using namespace std::chrono_literals;
    TManualClock clock;
    WriteHomeFile("Cells/NOTE.TXT", "Lit at night");
    const QString cell = TS57Builder{}
                             .AddSquare(1, S57Class::DEPARE, 0, 0, 100)
                             .AddPoint(2, S57Class::BOYLAT, 50, 50, {{S57Attr::TXTDSC, QString("NOTE.TXT")}})
                             .Write("Cells/XX5TEST1.000");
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
    const QList<QListWidgetItem*> note = list.findItems("Textual description", Qt::MatchStartsWith);
    ASSERT_EQ(note.size(), 1);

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
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(note.front()).center());
    Settle();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(User.Finished());
    clock.Advance(1s);
    Settle();
    EXPECT_EQ(view.GetMapFileName(), other) << "the other map comes once the note is closed";
    EXPECT_FALSE(window) << "the query window went with its chart";
}
