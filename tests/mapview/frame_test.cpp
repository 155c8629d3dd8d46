/*
 * Puts two views of the same test map through one list of steps, one host painting over a cleared
 * picture and one not, and demands identical pixels after each step. The steps build on each
 * other: every step starts from the position, zoom, size and display mode that the earlier ones
 * left, so their order is part of the test.
 */
#include "core/graphics/display_mode.h"
#include "support/mapview/map_view_test.h"

namespace {

/// The test map, painted over a cleared picture as for any kind that does not say that it fills the window.
class TClearedTestMap : public TTestMap {
public:
    static constexpr const char* Path = "CLEAREDTESTMAP:";

protected:
    bool FillsViewport() const override { return false; }
};

class TFrameTest : public testing::Test {
protected:
    TFrameTest() {
        AddTestKinds(kinds_);
        kinds_.AddPseudoPath(TClearedTestMap::Path, MakeHost<TClearedTestMap>);
        for (TCvnMap* view : {&filled_, &cleared_}) {
            view->resize(400, 300);
            view->show();
        }
        filled_.OpenFile(TTestMap::Path);
        cleared_.OpenFile(TClearedTestMap::Path);
        Settle();
    }

    /// Does the same to both views and counts the pixels in which their frames differ.
    int DifferencesAfter(const std::function<void(TCvnMap&)>& step) {
        // Both views take the step before either is grabbed, because a step may change the display
        // mode, which they share.
        step(filled_);
        step(cleared_);
        const QImage one = filled_.grab().toImage();
        const QImage other = cleared_.grab().toImage();
        // Frames of unequal size count as wholly different, which also keeps the loop from reading
        // outside the smaller one.
        if (one.size() != other.size()) return one.width() * one.height();
        int differences = 0;
        for (int y = 0; y < one.height(); ++y) {
            for (int x = 0; x < one.width(); ++x) differences += one.pixel(x, y) != other.pixel(x, y);
        }
        return differences;
    }

    // Must stay above the two views: they are constructed from it and have to be destroyed before
    // it.
    TMapKinds kinds_;
    TCvnMap filled_{kinds_};
    TCvnMap cleared_{kinds_};
};

TTestMap& TestMapOf(TCvnMap& view) {
    return *view.HostAs<TTestMap>();
}

}  // namespace

TEST_F(TFrameTest, AMapThatFillsTheWindowGivesTheFramesOfAClearedOne) {
    const std::vector<std::pair<const char*, std::function<void(TCvnMap&)>>> steps{
        {"first frame", [](TCvnMap&) {}},
        {"pan by whole pixels",
         [](TCvnMap& view) {
             view.Host().PanBy({37, -12});
         }},
        {"pan by part of a pixel",
         [](TCvnMap& view) {
             view.Host().PanBy({0.4, 0.7});
         }},
        {"zoom in", [](TCvnMap& view) { view.ZoomIn(); }},
        {"island at a corner",
         [](TCvnMap& view) {
             view.Host().CenterOnAt({20, 20}, TTestMap::Island);
         }},
        {"night", [](TCvnMap&) { SetDisplayMode(DisplayMode::Night); }},
        {"a failing render",
         [](TCvnMap& view) {
             // The hook stays in place after this step, so renders go on failing until the next
             // step clears it.
             TestMapOf(view).OnRender = [] { throw EBadData("Damaged"); };
             view.Invalidate();
         }},
        {"day again, after the failure",
         [](TCvnMap& view) {
             SetDisplayMode(DisplayMode::Day);
             TestMapOf(view).OnRender = {};
             view.Host().PanBy({5, 5});
         }},
        {"resized", [](TCvnMap& view) { view.resize(333, 211); }},
    };
    // EXPECT lets the later steps run after a failure, and the name tells which step the frames
    // parted at.
    for (const auto& [name, step] : steps) EXPECT_EQ(DifferencesAfter(step), 0) << name;
}
