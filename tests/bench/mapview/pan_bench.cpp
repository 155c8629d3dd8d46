#include <QPainter>

#include <random>

#include "bench/bench.h"
#include "support/mapview/test_maps.h"

namespace {

/// Wide enough that pictures kept for the drag run out and are drawn again.
constexpr double DragRadius = 250;

/// A view of a whole frame over the test map.
struct TScene {
    TScene() {
        AddTestKinds(Kinds);
        View.resize(FrameSize);
        View.OpenFile(TTestMap::Path);
    }

    /// Each iteration drags the map ten pixels further round a circle and paints a frame.
    void Pan(benchmark::State& state) {
        QImage frame(FrameSize, QImage::Format_RGB32);
        View.render(&frame, {}, {}, QWidget::DrawChildren);
        View.Host().BeginDragPan(View.rect().center());
        double angle = 0;
        for (auto _ : state) {
            angle += 10 / DragRadius;
            View.Host().DragPan((QPointF(std::cos(angle), std::sin(angle)) * DragRadius).toPoint());
            View.render(&frame, {}, {}, QWidget::DrawChildren);
        }
    }

    TMapKinds Kinds;
    TCvnMap View{Kinds};
    std::mt19937 Random{1};
};

const TBenchmark objects("MapView/Objects10kPan", Kernels(6.2), [](benchmark::State& state) {
    TScene scene;
    QImage icon = SolidIcon(Qt::transparent, 16);
    {
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::red);
        painter.drawEllipse(1, 1, 14, 14);
    }
    std::uniform_real_distribution<double> x(0, FrameSize.width());
    std::uniform_real_distribution<double> y(0, FrameSize.height());
    for (int i = 0; i < 10'000; ++i) {
        TCvnMapObject& object = scene.View.AddMapObject(2);
        object.SetIcon(icon);
        object.SetCaption(QString("WP%1").arg(i));
        object.SetCaptionPosition(TCaptionPosition::Right);
        object.SetPosition(scene.View.ScreenToLatLon({x(scene.Random), y(scene.Random)}));
        object.SetHidden(false);
    }
    scene.Pan(state);
});

/// Twelve days at seven knots, logged every second, wandering all over the view.
const TBenchmark track("MapView/Track1MPan", Kernels(7.3), [](benchmark::State& state) {
    TScene scene;
    const TMapProjection projection = scene.View.Projection();
    const double pixelsAFix = 3.6 / projection.MetresPerPixel();
    const QRectF waters = projection.Viewport().adjusted(DragRadius, DragRadius, -DragRadius, -DragRadius);
    std::normal_distribution<double> turn(0, 0.02);
    TMapTrack line;
    line.SetLineWidth(2);
    QPointF point = waters.center();
    double heading = 0;
    while (line.Count() < 1'000'000) {
        heading += turn(scene.Random);
        const QPointF next = point + QPointF(std::cos(heading), std::sin(heading)) * pixelsAFix;
        if (waters.contains(next)) {
            point = next;
            line.AddPoint({*projection.ToLatLon(point)});
        } else {
            heading += 1;
        }
    }
    scene.View.AddTrack(line);
    scene.Pan(state);
});

}  // namespace
