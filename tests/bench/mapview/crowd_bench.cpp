#include <QPainter>

#include <random>

#include "bench/bench.h"
#include "mapview/raster/map_scroll_box.h"
#include "support/mapview/test_maps.h"
#include "support/raster/synthetic_map.h"

namespace {

constexpr int Waypoints = 60'000;
constexpr int Tracks = 300;
constexpr int PointsPerTrack = 5'000;

/// A whole frame of a view far out over a library of this size: a mat of named waypoints and long tracks.
struct TCrowd {
    /// Over the test map, or with `chart` over a scanned chart at this zoom.
    explicit TCrowd(double chartZoom = 0) {
        AddTestKinds(Kinds);
        Kinds.SetFallback(MakeHost<TMapScrollBox>);
        View.resize(FrameSize);
        View.OpenFile(chartZoom > 0 ? "chart.syn" : TTestMap::Path);
        if (chartZoom > 0) {
            View.SetZoom(chartZoom);
            View.CenterOn({49, -123.5});
        }
        AddWaypoints();
        AddTracks();
    }

    void AddWaypoints() {
        QImage icon = SolidIcon(Qt::transparent, 16);
        {
            QPainter painter(&icon);
            painter.setBrush(Qt::red);
            painter.drawEllipse(1, 1, 14, 14);
        }
        std::uniform_real_distribution<double> x(0, FrameSize.width());
        std::uniform_real_distribution<double> y(0, FrameSize.height());
        for (int i = 0; i < Waypoints; ++i) {
            TCvnMapObject& object = View.AddMapObject(2);
            object.SetIcon(icon);
            object.SetCaption(QString("WP%1 Reef").arg(i, 5, 10, QChar('0')));
            object.SetCaptionStyle(TCaptionStyle::Box);
            object.SetCaptionColor(Qt::white);
            object.SetCaptionPosition(TCaptionPosition::Right);
            object.SetPosition(View.ScreenToLatLon({x(Random), y(Random)}));
            object.SetHidden(false);
        }
    }

    void AddTracks() {
        const TMapProjection projection = View.Projection();
        const QRectF waters = projection.Viewport();
        std::uniform_real_distribution<double> x(waters.left(), waters.right());
        std::uniform_real_distribution<double> y(waters.top(), waters.bottom());
        std::normal_distribution<double> turn(0, 0.14);
        for (auto& line : Lines) {
            line.SetLineWidth(2);
            QPointF point(x(Random), y(Random));
            double heading = 0;
            while (line.Count() < PointsPerTrack) {
                heading += turn(Random);
                const QPointF next = point + QPointF(std::cos(heading), std::sin(heading)) * 0.4;
                if (!waters.contains(next)) {
                    heading += 1;
                    continue;
                }
                point = next;
                line.AddPoint({*projection.ToLatLon(point)});
            }
            View.AddTrack(line);
        }
    }

    const TSyntheticFormat Charts{{.Size = {200'000, 200'000}, .NorthWest = {50, -125}, .SouthEast = {48, -121.96}}};
    TMapKinds Kinds;
    TCvnMap View{Kinds};
    std::array<TMapTrack, Tracks> Lines;
    std::mt19937 Random{1};
};

/// Each iteration paints the whole frame again, as a fix of the receiver or a closed menu has it painted.
const TBenchmark crowd("MapView/Crowd60kFrame", Kernels(400), [](benchmark::State& state) {
    TCrowd scene;
    QImage frame(FrameSize, QImage::Format_RGB32);
    scene.View.render(&frame, {}, {}, QWidget::DrawChildren);
    for (auto _ : state) scene.View.render(&frame, {}, {}, QWidget::DrawChildren);
    state.counters["digest"] = FrameDigest(frame);
});

/// Each iteration changes one waypoint and one track, so that the whole crowd is drawn again, as after a zoom or an
/// edit.
const TBenchmark redraw("MapView/Crowd60kRedraw", Kernels(400), [](benchmark::State& state) {
    TCrowd scene;
    QImage frame(FrameSize, QImage::Format_RGB32);
    scene.View.render(&frame, {}, {}, QWidget::DrawChildren);
    TCvnMapObject& edited = scene.View.AddMapObject(2);
    edited.SetIcon(SolidIcon(Qt::blue, 16));
    edited.SetPosition(scene.View.ScreenToLatLon({100, 100}));
    edited.SetHidden(false);
    int step = 0;
    for (auto _ : state) {
        edited.SetCaption(QString("Edited %1").arg(++step % 2));
        scene.Lines.front().SetLineWidth(2 + step % 2);
        scene.View.render(&frame, {}, {}, QWidget::DrawChildren);
    }
    state.counters["digest"] = FrameDigest(frame);
});

/// Each iteration paints the part of the frame that a closed menu had covered.
const TBenchmark menu("MapView/Crowd60kMenuClosed", Kernels(75), [](benchmark::State& state) {
    TCrowd scene;
    QImage frame(FrameSize, QImage::Format_RGB32);
    scene.View.render(&frame, {}, {}, QWidget::DrawChildren);
    const QRegion menu(QRect(40, 0, 240, 420));
    for (auto _ : state) scene.View.render(&frame, menu.boundingRect().topLeft(), menu, QWidget::DrawChildren);
    state.counters["digest"] = FrameDigest(frame);
});

/// Each iteration moves the boat, as each fix of the receiver does, over a scanned chart at 12 % crowded with the
/// library, and paints what the fix asked for.
const TBenchmark fix("MapView/Crowd60kChartFix", Blits(30), [](benchmark::State& state) {
    TCrowd scene(0.12);
    TCvnMapObject& boat = scene.View.AddMapObject(1);
    boat.SetIcon(SolidIcon(Qt::red, 32));
    boat.SetAlwaysShown(true);
    boat.SetHidden(false);
    QImage frame(FrameSize, QImage::Format_RGB32);
    const QPointF start(FrameSize.width() / 2.0, FrameSize.height() / 2.0);
    boat.SetPosition(scene.View.ScreenToLatLon(start));
    scene.View.render(&frame, {}, {}, QWidget::DrawChildren);
    int step = 0;
    for (auto _ : state) {
        boat.SetPosition(scene.View.ScreenToLatLon(start + QPointF(++step % 200, 0)));
        scene.View.render(&frame, {}, {}, QWidget::DrawChildren);
    }
    state.counters["digest"] = FrameDigest(frame);
});

}  // namespace
