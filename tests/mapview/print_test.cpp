/*
 * Prints maps to PDF, reads the pages back as pixels and as text, and drives the print dialogs
 * with scripted answers. `Print` lays out the selected area and saves it, `Picture` renders that
 * PDF at ten pixels a millimetre, `Text` extracts its words, and `OnPicture` carries a point of
 * the layout over to the rendered page, so that expected sizes can be worked out from scale and
 * distance. Other tests check the numbers of a layout or a dialog directly, without a PDF. Where
 * dialogs come up, the script must be filled before the call that opens them, with its steps in
 * the order of their appearance.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPageLayout>
#include <QPrinter>
#include <QRadioButton>
#include <QTest>

#include "core/geo/angles.h"
#include "core/geo/great_circle.h"
#include "core/translate.h"
#include "core/ui/message_box.h"
#include "core/units/display_settings.h"
#include "geodesy/entry/angle_edits.h"
#include "geodesy/entry/number_edits.h"
#include "mapview/grid/user_layers.h"
#include "mapview/print/map_printer.h"
#include "mapview/print/page_captions.h"
#include "mapview/print/screen_printout.h"
#include "mapview/print/ui/print_dialogs.h"
#include "mapview/print/ui/printer_row.h"
#include "platform/numbers.h"
#include "support/dialog_script.h"
#include "support/mapview/raster_view_test.h"

using testing::Contains;
using testing::Field;
using testing::HasSubstr;
using testing::Not;

namespace {

// Pixels per inch of the layout. Positions taken from a printout are in these units and must go
// through `OnPicture` before they are compared with the rendered page.
constexpr int Dpi = 96;
/// The pages are measured at ten pixels a millimetre.
constexpr double PixelsPerMetre = 10'000;
// The 10 mm margin of `Paper` in pixels of the rendered page.
constexpr double Margin = 100;
const QPageLayout Paper(QPageSize(QPageSize::A5), QPageLayout::Portrait, {10, 10, 10, 10}, QPageLayout::Millimeter);

// All three channels must be low, so text and grid lines count, while pure red, green or blue does
// not. Even the (0, 128, 0) of the drawn paths stays out, as 128 is above the limit.
bool IsDark(QRgb colour) {
    return qRed(colour) < 110 && qGreen(colour) < 110 && qBlue(colour) < 110;
}

/// Encloses the pixels of about that colour.
QRectF BoundsOf(const QImage& page, QRgb colour) {
    // The mask drops the alpha and the low three bits of each channel: 255 matches 248 to 255, and
    // 0 matches 0 to 7. With no match the result is an empty rectangle. As a `QRectF` its right
    // and bottom lie one past the last matching pixel.
    QRect bounds;
    for (int y = 0; y < page.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x) {
            if (((row[x] ^ colour) & 0xF8F8F8) == 0) bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

class PrintTest : public RasterViewTest {
protected:
    // Returns the layout as well as writing the PDF, so that a test can look up on the rendered
    // page what the layout placed. Each call writes to the same path, so `Picture` and `Text`
    // speak of the latest print.
    TPrintout Print(const TPrintOptions& options) {
        const TPrintout printout(View, TPrintArea::Selected(View), TPrintPage::Of(Paper, Dpi), options);
        SavePrintoutAsPdf(printout, Paper, Dpi, Pdf);
        return printout;
    }

    QImage Picture() const {
        // At 254 dots an inch a millimetre is ten pixels. The conversion to RGB32 is needed
        // because `BoundsOf` reads the rows as 32-bit values.
        return QImage::fromData(RunTool("pdftoppm", {"-r", "254", Pdf})).convertToFormat(QImage::Format_RGB32);
    }
    // With `-raw` the words come in the order in which the page draws them.
    std::string Text() const { return RunTool("pdftotext", {"-raw", Pdf, "-"}).toStdString(); }

    // Layout points are measured from the corner inside the margins, the rendered page from the
    // corner of the paper. A point one inch to the right, (96, 0), lands on (354, 100).
    static QPointF OnPicture(const QPointF& point) { return point * 254 / Dpi + QPointF(Margin, Margin); }

    const QString Pdf = HomePath("map.pdf");
};

}  // namespace

TEST_F(PrintTest, AGridOnARasterMapHasItsPitchOnPaper) {
    // On the central meridian of its zone, where the lines run straight down the page.
    Open({.Size = {1340, 1000}, .NorthWest = {48, -123.1}, .SouthEast = {47.9, -122.9}});
    // 2000 m at 1 : 125 000 are 16 mm on paper, or 160 pixels between neighbouring lines.
    const TPrintout printout = Print({.Scale = 125'000, .Grid = {{DisplayGrid::UtmWgs84, 2000}}});
    EXPECT_THAT(Text(), testing::AllOf(HasSubstr("Print Scale 1 : 125"), HasSubstr("Grid: UTM (WGS84)"),
                                       HasSubstr("chart.syn"), HasSubstr("500000"), HasSubstr("5310000")));

    const QImage page = Picture();
    const QRectF& frame = printout.OnPage().Viewport();
    // One row through the middle of the map is enough, since the lines cross it at right angles.
    const int row = OnPicture(frame.center()).toPoint().y();
    std::vector<int> lines;
    for (int x = OnPicture(frame.topLeft()).toPoint().x() + 5; x < OnPicture(frame.topRight()).x() - 5; ++x) {
        // Counts the step from light to dark, so a line several pixels wide counts once. The scan
        // starts and ends five pixels inside the map to keep its frame out.
        if (IsDark(page.pixel(x, row)) && !IsDark(page.pixel(x - 1, row))) lines.push_back(x);
    }
    ASSERT_EQ(lines.size(), 7);
    // Seven lines have six gaps: 6 x 160 = 960 pixels, and the tolerance of half a percent is
    // about five.
    const double expected = 6 * 2000.0 / 125'000 * PixelsPerMetre;
    EXPECT_NEAR(lines.back() - lines.front(), expected, expected * 0.005);
}

TEST_F(PrintTest, AMarkerStaysOnItsFeatureInASelectionOfATurnedMap) {
    constexpr TLatLong Feature{47.96, -122.97};
    Open({.Size = {1340, 1000}, .NorthWest = {48, -123.1}, .SouthEast = {47.9, -122.9}, .Marks = {Feature}});
    AddMarker(Feature, Qt::green);
    View.SetOrientation(CVN_OTHER_UP, 30);
    const QPointF middle = View.LatLonToMapXY(Feature).value();
    // The corners are taken in window pixels around the feature, 60 to its left and 140 to its
    // right, so it lies at 60 / 200 of the selection's width although the map is turned.
    View.SetSelection(View.MapXYToLatLon(middle - QPointF(60, 90)), View.MapXYToLatLon(middle + QPointF(140, 50)));

    Print({.WaypointScaling = 0.5});
    const QImage page = Picture();
    const QRectF marker = BoundsOf(page, qRgb(0, 255, 0));
    // At half size the marker is 6 layout units wide, about 16 pixels of the rendered page.
    EXPECT_NEAR(marker.width(), 6 * 254.0 / Dpi, 3);
    // The printable width of A5 is 148 - 20 = 128 mm, or 1280 pixels. The marker belongs at 100 +
    // 1280 x 60 / 200 = 484.
    EXPECT_NEAR(marker.center().x(), Margin + 1280 * 60 / 200, 6);
    // The mark is part of the chart's own picture and the marker is drawn over it, so their
    // centres agree only if both went through the same turn and scale.
    EXPECT_THAT(BoundsOf(page, TSyntheticChart::MarkColour).center(), IsNearPoint(marker.center(), 8));
}

TEST_F(PrintTest, AVectorMapAndItsBarAreTrueToScaleBothWays) {
    // The bar's label follows this setting; the test looks for it in metres.
    DistanceUnits.Set(TUnitSystem::Metric);
    Print({.Scale = 25'000});
    EXPECT_THAT(Text(), HasSubstr("1000 m"));

    const QImage page = Picture();
    const QRectF island = BoundsOf(page, TTestMap::LandColor);
    const auto onPaper = [](const TLatLong& from, const TLatLong& to) {
        return SolveGeodesic(from, to).Distance / 25'000 * PixelsPerMetre;
    };
    // The island spans 0.02 degrees each way. At this scale that is about 608 pixels across and
    // 889 down, since a degree of longitude is shorter than one of latitude at 47 north. Checking
    // both sides catches a page stretched in one direction.
    EXPECT_NEAR(island.width() / onPaper({47, 7.99}, {47, 8.01}), 1, 0.005);
    EXPECT_NEAR(island.height() / onPaper({46.99, 8}, {47.01, 8}), 1, 0.005);

    // A row six millimetres above the lower margin, which crosses the scale bar below the map.
    const int row = page.height() - static_cast<int>(Margin) - 60;
    std::vector<int> dark;
    for (int x = 0; x < page.width(); ++x) {
        if (qGray(page.pixel(x, row)) < 200) dark.push_back(x);
    }
    ASSERT_FALSE(dark.empty());
    // 1000 m at 1 : 25 000 are 4 cm, hence 400 pixels from the first dark pixel of the bar to the
    // last.
    EXPECT_NEAR(dark.back() - dark.front(), 400, 2);
}

TEST_F(PrintTest, AVectorMapsJobIsTitledByHowItPrints) {
    View.SetSelection({46.98, 7.97}, {47.02, 8.03});
    const auto title = [&](const TPrintOptions& options) {
        // The title is asked of the layout alone; nothing is written to a file here.
        return TPrintout(View, TPrintArea::Selected(View), {{600, 900}}, options).JobTitle();
    };
    EXPECT_EQ(title({}), "Corvane - vector map");
    EXPECT_EQ(title({.Draft = true}), "Corvane - Vector Chart");
    // A map that prints as a picture, as the online map does, is named after its product.
    TTestMap& map = *View.HostAs<TTestMap>();
    map.AsImage = true;
    map.JobName = "Corvane Quen-Link Maps";
    EXPECT_EQ(title({}), "Corvane - Corvane Quen-Link Maps");
}

TEST_F(PrintTest, AMapPrintedAsAPictureHasNoBarAndTheWholeHeightOfThePage) {
    // Tall enough that the height of the page decides the scale.
    View.SetSelection({46.9, 7.99}, {47.1, 8.01});
    const TPrintPage page{{600, 900}};
    const double room = 900 - 2 * page.Margin();
    for (const bool asImage : {false, true}) {
        View.HostAs<TTestMap>()->AsImage = asImage;
        const TPrintout printout(View, TPrintArea::Selected(View), page, {});
        // A vector map keeps the 4 mm of its scale bar free below it.
        EXPECT_NEAR(printout.OnPage().Viewport().height(), asImage ? room : room - page.Units(0.004), 1) << asImage;
        // The same selection is now printed in full, and the bar is recognised by its label in the
        // text.
        Print({.Scale = 25'000});
        EXPECT_EQ(Text().find("1000 m") != std::string::npos, !asImage) << asImage;
    }
    // A chart card's page keeps twice that room below the map, for the card's credit.
    View.HostAs<TTestMap>()->AsImage = false;
    View.HostAs<TTestMap>()->ChartCard = true;
    // The room below the map is the margin and the 4 mm together. A chart card's page keeps that
    // sum twice, so the map gets 900 less one margin above and two of these sums below.
    const double below = page.Margin() + page.Units(0.004);
    EXPECT_NEAR(TPrintout(View, TPrintArea::Selected(View), page, {}).OnPage().Viewport().height(),
                900 - page.Margin() - 2 * below, 1);
}

TEST_F(PrintTest, ThePaperHasTheTracksAndTheIconsButNotWhatHelpsOnlyOnTheScreen) {
    class TSpot : public TMapLayer {
    public:
        // Draws a small square beside the island in a colour of its own, so that one look at the
        // page tells whether its layer was printed.
        TSpot(TLayerOrder order, QRgb colour, QPointF offset) : TMapLayer(order), colour_(colour), offset_(offset) {}
        void Paint(QPainter& painter, const TMapProjection& projection) override {
            const QPointF centre = projection.ToDevice(TTestMap::Island).value() + offset_ * projection.SymbolScale();
            painter.fillRect(QRectF(centre - QPointF(5, 5), QSizeF(10, 10)), QColor(colour_));
        }

    private:
        QRgb colour_;
        QPointF offset_;
    };
    const std::pair<TLayerOrder, QRgb> layers[] = {
        {TLayerOrder::Paths, qRgb(0, 128, 0)},      {TLayerOrder::Tracks, qRgb(255, 0, 0)},
        {TLayerOrder::Outlines, qRgb(128, 0, 128)}, {TLayerOrder::Places, qRgb(255, 0, 255)},
        {TLayerOrder::Vessels, qRgb(0, 255, 255)},  {TLayerOrder::Data, qRgb(255, 128, 0)}};
    std::vector<std::unique_ptr<TSpot>> spots;
    for (const auto& [order, colour] : layers) {
        // The offsets run from -50 to 50 in steps of 20, so at a symbol scale of 1 the squares, 10
        // wide, do not touch and none hides another. Each layer is held by pointer because
        // `Layers` is given a reference, which must stay good while the vector grows.
        spots.push_back(std::make_unique<TSpot>(order, colour, QPointF(20.0 * spots.size() - 50, 0)));
        View.Layers().Add(*spots.back());
    }
    // Placed a little north of the row of squares, so that none of them covers the icon.
    AddMarker({47.003, 8}, Qt::blue);
    View.SetSelection({46.98, 7.97}, {47.02, 8.03});
    for (const bool asImage : {false, true}) {
        View.HostAs<TTestMap>()->AsImage = asImage;
        Print({});
        const QImage page = Picture();
        // Drawn paths come with the pictures of the map, as the scanned maps print.
        EXPECT_EQ(!BoundsOf(page, layers[0].second).isEmpty(), asImage);
        EXPECT_FALSE(BoundsOf(page, layers[1].second).isEmpty()) << asImage;
        EXPECT_FALSE(BoundsOf(page, qRgb(0, 0, 255)).isEmpty()) << asImage;
        // From the third entry on come the layers that belong to the screen only: outlines,
        // places, vessels and data. None may leave a trace, whichever way the map prints.
        for (const auto& [order, colour] : std::span(layers).subspan(2)) {
            EXPECT_TRUE(BoundsOf(page, colour).isEmpty()) << int(order) << ' ' << asImage;
        }
    }
}

TEST_F(PrintTest, OnPaperTheTracksLieOverTheIconsThenTheDrawnPathsThenTheGridLines) {
    class TFill : public TMapLayer {
    public:
        TFill(TLayerOrder order, QRgb colour, double size) : TMapLayer(order), colour_(colour), size_(size) {}
        void Paint(QPainter& painter, const TMapProjection& projection) override {
            // Without a size, the whole map.
            QRectF area = projection.Viewport();
            // A size above zero gives a square centred on the island instead of the whole map.
            if (size_ > 0)
                area = {projection.ToDevice(TTestMap::Island).value() - QPointF(size_, size_) / 2,
                        QSizeF(size_, size_)};
            painter.fillRect(area, QColor(colour_));
        }

    private:
        QRgb colour_;
        double size_;
    };
    const QRgb track = qRgb(255, 0, 0), path = qRgb(0, 128, 0), icon = qRgb(0, 0, 255);
    TFill tracks(TLayerOrder::Tracks, track, 0);
    TFill paths(TLayerOrder::Paths, path, 12);
    View.Layers().Add(tracks);
    View.Layers().Add(paths);
    AddMarker(TTestMap::Island, QColor(icon));
    View.SetSelection({46.98, 7.97}, {47.02, 8.03});
    for (const bool asImage : {false, true}) {
        View.HostAs<TTestMap>()->AsImage = asImage;
        // With the labels off, no dark text can be taken for a grid line in the count below.
        const TPrintout printout = Print({.Grid = TPrintGridOptions{.Interval = 30, .Labels = false}});
        const QImage page = Picture();
        // The track layer fills the whole map, so an icon drawn after it would show as blue. This
        // holds for both ways of printing.
        EXPECT_TRUE(BoundsOf(page, icon).isEmpty()) << "the track overlay covers the icon " << asImage;
        // Drawn paths are printed only with a map that prints as a picture, so the order of the
        // layers above the track is checked for that way alone.
        if (!asImage) continue;
        // The path is a patch of 12 units on the island, inside the red of the track. Its colour
        // at the centre shows that it was drawn later.
        EXPECT_EQ(QColor(page.pixel(OnPicture(printout.OnPage().ToDevice(TTestMap::Island).value()).toPoint())),
                  QColor(path))
            << "the drawn path lies over the track";
        // Inside the frame, every dark pixel is a grid line over the track.
        const QRect inside = QRectF(OnPicture(printout.OnPage().Viewport().topLeft()),
                                    OnPicture(printout.OnPage().Viewport().bottomRight()))
                                 .toAlignedRect()
                                 .adjusted(10, 10, -10, -10);
        // Neither the red of the track nor the green of the path is dark by `IsDark`, so what is
        // counted on this row can only come from the grid.
        int dark = 0;
        for (int x = inside.left(); x < inside.right(); ++x) dark += IsDark(page.pixel(x, inside.center().y()));
        EXPECT_GT(dark, 0) << "the grid lines lie over the track";
    }
}

TEST_F(PrintTest, DrawnPathsPrintWithinTheBorderOfAScannedChart) {
    // Fills the page, as a path drawn across the collar would cross it.
    class TFillAll : public TMapLayer {
    public:
        TFillAll() : TMapLayer(TLayerOrder::Paths) {}
        void Paint(QPainter& painter, const TMapProjection& projection) override {
            painter.fillRect(projection.Viewport(), QColor(Colour));
        }
        const QRgb Colour = qRgb(0, 128, 0);
    } path;
    // The border is given as corner and size in pixels of the chart: it runs from (200, 150) to
    // (1140, 850) and leaves a collar on all sides.
    Open(
        {.Size = {1340, 1000}, .NorthWest = {48, -123.1}, .SouthEast = {47.9, -122.9}, .Border = {200, 150, 940, 700}});
    View.Layers().Add(path);
    const TPrintout printout = Print({});
    // The layer paints the whole viewport, so the extent of its colour on the page shows where the
    // printout clipped it.
    const QRectF drawn = BoundsOf(Picture(), path.Colour);
    const TMapProjection& onPage = printout.OnPage();
    const QRectF border(OnPicture(onPage.PlaneToDevice().map(QPointF(200, 150))),
                        OnPicture(onPage.PlaneToDevice().map(QPointF(1140, 850))));
    ASSERT_FALSE(drawn.isEmpty());
    EXPECT_NEAR(drawn.left(), border.left(), 3);
    EXPECT_NEAR(drawn.top(), border.top(), 3);
    EXPECT_NEAR(drawn.right(), border.right(), 3);
    EXPECT_NEAR(drawn.bottom(), border.bottom(), 3);
}

TEST_F(PrintTest, AFittedSelectionOfAVectorMapGrowsToThePaper) {
    View.SetSelection({59.25, 10}, {60.75, 16});
    const TLatLongBox shown = TPrintout(View, TPrintArea::Selected(View), {{600, 900}}, {}).OnPage().VisibleBox();
    EXPECT_NEAR(shown.West, 10, 1e-6);
    EXPECT_NEAR(shown.East, 16, 1e-6);
    // The selection is centred on 60 north, and the height that the page adds goes to both sides
    // alike.
    EXPECT_NEAR(shown.North - 60, 60 - shown.South, 1e-6);
    // At 60 north six degrees of longitude are about as long as three of latitude. They fill the
    // 600 units of width, so the 853 units of height show 3 x 853 / 600, about 4.27 degrees,
    // although only 1.5 were selected.
    EXPECT_NEAR(shown.North - shown.South, 3 * 853.0 / 600, 0.01);
}

TEST_F(PrintTest, EveryGridLabelNamesTheLineThatItStandsOn) {
    Open({.Size = {1240, 1000}, .NorthWest = {51.55, -0.5}, .SouthEast = {51.45, -0.3}});
    const TPrintout printout(View, TPrintArea::Selected(View), {{4800, 6600}, 600}, {});
    // The map is centred on the whole page, 4800 by 6600 units at 600 an inch.
    EXPECT_EQ(printout.OnPage().Viewport().center(), QPointF(2400, 3300));
    EXPECT_THAT(TPrintGrid(printout.OnPage(), {DisplayGrid::Uk, 1000}).Labels(),
                Contains(Field(&TGridLabel::Text, "TQ 12 000")));

    // Parallels and meridians end on the very edge, and none may go without its label.
    const TPrintGrid grid(printout.OnPage(), {DisplayGrid::LatLong, 70});
    const TGridSystem& system = grid.Lines().System();
    QSet<QString> texts;
    // Each label's anchor is carried back from the page to the grid, and the text must name the
    // line found there.
    for (const auto& [text, anchor, direction] : grid.Labels()) {
        const TDoublePoint at = system.LatLonToGrid(printout.OnPage().ToLatLon(anchor).value());
        // The page's y grows downwards, so a direction near -1 is text that runs up the page. Such
        // labels belong to the meridians and are named by X, the others by Y. Rounding takes away
        // the small error of projecting back.
        const QString expected = direction.y() < -0.9 ? system.FormatEastingLabel(std::round(at.X))
                                                      : system.FormatNorthingLabel(std::round(at.Y));
        EXPECT_EQ(text, expected.trimmed());
        texts << text;
    }
    // A set holds the text of a line labelled at both ends once. Equal counts mean that no line
    // went without a label.
    EXPECT_EQ(texts.size(), grid.Lines().Lines().size());
}

TEST_F(PrintTest, LinesOnBothSidesOfZeroAndZeroItselfAreLabelled) {
    // The equator and the prime meridian cross the middle of the map, so the lines run through -60" to 60".
    Open({.Size = {1000, 1000}, .NorthWest = {0.02, -0.02}, .SouthEast = {-0.02, 0.02}});
    const TPrintout printout(View, TPrintArea::Selected(View), {{4800, 6600}, 600}, {});
    QStringList texts;
    for (const TGridLabel& label : TPrintGrid(printout.OnPage(), {DisplayGrid::LatLong, 30}).Labels()) {
        // A line can carry its label more than once, and the comparison below wants each text a
        // single time.
        if (!texts.contains(label.Text)) texts << label.Text;
    }
    // 0.02 degrees are 72 seconds, so at a pitch of 30 five lines fit each way. Zero is written
    // with E or N, never with W or S.
    EXPECT_THAT(texts, testing::UnorderedElementsAre("0° 01' W", "0° 00' 30\" W", "0° E", "0° 00' 30\" E", "0° 01' E",
                                                     "0° 01' S", "0° 00' 30\" S", "0° N", "0° 00' 30\" N", "0° 01' N"));
}

TEST_F(PrintTest, ATrackIsPrintedWhereverTheLastPrintoutLeftIt) {
    // Printed first for an area that holds none of it, then for one that holds all of it.
    TMapTrack track;
    for (const double longitude : {7.995, 8.0, 8.005}) track.AddPoint({{47.0, longitude}});
    track.SetLineColor(Qt::red);
    track.SetLineWidth(4);
    View.AddTrack(track);
    View.SetSelection({47.2, 8.2}, {47.3, 8.3});
    Print({.Scale = 25'000});
    EXPECT_TRUE(BoundsOf(Picture(), qRgb(255, 0, 0)).isEmpty());
    View.SetSelection({46.99, 7.99}, {47.01, 8.01});
    // The same track is printed again from the same view. Anything kept from the first printout,
    // where it lay outside the area, would show here as a line left out or cut short.
    Print({.Scale = 25'000});
    const QRectF line = BoundsOf(Picture(), qRgb(255, 0, 0));
    const double expected = SolveGeodesic({47, 7.995}, {47, 8.005}).Distance / 25'000 * PixelsPerMetre;
    // 0.01 degrees of longitude at 47 north are about 761 m, or 304 pixels at this scale. The
    // extra ten pixels leave room for the thickness of the line at its ends.
    EXPECT_NEAR(line.width(), expected, expected * 0.01 + 10);
}

TEST_F(PrintTest, ALonePointPrintsItsMarkOnlyWithItsLine) {
    TMapTrack mark;
    mark.AddPoint({TTestMap::Island});
    mark.SetMarkerSize(8);
    mark.SetFillColor(Qt::red);
    View.AddTrack(mark);
    View.SetSelection({46.98, 7.97}, {47.02, 8.03});
    for (const int width : {0, 2}) {
        // The width is changed on a track that the view already has, and the next print must
        // follow it: at 0 the mark is left out, at 2 it is printed.
        mark.SetLineWidth(width);
        Print({});
        EXPECT_EQ(BoundsOf(Picture(), qRgb(255, 0, 0)).isEmpty(), width == 0) << width;
    }
}

TEST_F(PrintTest, AMapsWarningHeadsTheFullPrintoutAndTheDraft) {
    const QString warning = "Warning: Map crosses UTM zone. Projection inconsistant. For general reference only.";
    TTestMap& map = *View.HostAs<TTestMap>();
    map.PrintWarning = warning;
    for (const bool draft : {false, true}) {
        Print({.Draft = draft});
        const std::string text = Text();
        // The heading is the first line that the page holds.
        const std::string heading = text.substr(0, text.find('\n'));
        // The warning has to stand in the heading unshortened, in the full printout and in the
        // draft alike.
        EXPECT_THAT(heading, HasSubstr(warning.toStdString())) << draft;
        // Where the warning leaves no room for the file name and the title, they give way without a trace.
        EXPECT_THAT(heading, Not(HasSubstr("\u2026"))) << draft;
    }
    // With an empty warning the heading says nothing of one.
    map.PrintWarning.clear();
    Print({});
    EXPECT_THAT(Text(), Not(HasSubstr("Warning")));
}

TEST_F(PrintTest, AMapThatPrintsAsAPictureGetsTheDialogAndTheLabelledGridOfScannedMaps) {
    View.HostAs<TTestMap>()->AsImage = true;
    View.SetSelection({46.98, 7.97}, {47.02, 8.03});
    TDialogScript user;
    user.Accept("CvnPrintDlg",
                [](QDialog& dialog) {
                    auto& printers = Child<QComboBox>(dialog, "PrinterComboBox");
                    // The last entry of the list prints to a file, which is why the script goes on
                    // to answer a question for a file name.
                    printers.setCurrentIndex(printers.count() - 1);
                    // Changing the index in code does not emit `activated`, which Qt keeps for a
                    // choice made by the user, so the test emits it itself.
                    emit printers.activated(printers.currentIndex());
                    Press(dialog, "ScaleRadioButton");
                    Child<TCvnIntEdit>(dialog, "ScaleEdit").SetValue(50'000);
                })
        .Accept("GridSpacingDlg",
                [](QDialog& dialog) { Child<TDMSEdit>(dialog, "IntervalDMSEdit").SetValue(30.0 / 3600); })
        .File(Pdf);
    // Returns only after the dialogs are done, so the script has to be complete before this line.
    TMapPrinter(View).PrintWithDialog(true, true);
    EXPECT_TRUE(user.Finished());
    EXPECT_THAT(Text(), testing::AllOf(HasSubstr("Print Scale 1 : 50"), HasSubstr("Grid: Lat/Long"),
                                       HasSubstr("47° 00' 30\" N")));

    // The picture has the window's pixels, each printed at the scale of the window's rows.
    const QRectF island = BoundsOf(Picture(), TTestMap::LandColor);
    // Pixels of the rendered page for one pixel of the window. If the window showed 1 : 100 000,
    // each of its pixels would print at twice its size, about 5.3 pixels here.
    const double onPaper = View.Projection().Scale() / 50'000 * 254 / Dpi;
    const QSizeF shown = QRectF(PointOf({47.01, 7.99}), PointOf({46.99, 8.01})).size();
    // The picture cannot be finer than the window it came from, so the tolerance is one window
    // pixel as it prints.
    EXPECT_NEAR(island.width(), shown.width() * onPaper, onPaper);
    EXPECT_NEAR(island.height(), shown.height() * onPaper, onPaper);
}

TEST_F(PrintTest, TheGridDialogOffersTheIntervalOfTheScreensGrid) {
    View.HostAs<TTestMap>()->AsImage = true;
    View.SetSelection({46.98, 7.97}, {47.02, 8.03});
    // In seconds of arc. 90 of them are 1' 30", which is where the label 8° 01' 30" E further down
    // comes from.
    LLGridInterval.Set(90);
    TDialogScript user;
    double offered = 0;
    user.Accept("CvnPrintDlg",
                [](QDialog& dialog) {
                    auto& printers = Child<QComboBox>(dialog, "PrinterComboBox");
                    printers.setCurrentIndex(printers.count() - 1);
                    emit printers.activated(printers.currentIndex());
                })
        .Accept("GridSpacingDlg",
                [&](QDialog& dialog) { offered = Child<TDMSEdit>(dialog, "IntervalDMSEdit").GetValue() * 3600; })
        .File(Pdf);
    TMapPrinter(View).PrintWithDialog(true, true);
    EXPECT_TRUE(user.Finished());
    // The dialog's field works in degrees, hence the factor 3600 where the offer is read.
    EXPECT_NEAR(offered, 90, 1e-6);
    // The labels of the meridians stand upright, a line a word.
    EXPECT_THAT(Text(), HasSubstr("8°\n01'\n30\"\nE"));
}

TEST_F(PrintTest, AGridThatMissesTheMapAndAMissingScaleAreLeftOut) {
    Open({.Size = {400, 300}});
    // The chart lies outside the Swiss grid, so the heading must not announce a grid that has no
    // lines on the page.
    Print({.Grid = {{DisplayGrid::Swiss}}});
    EXPECT_THAT(Text(), Not(HasSubstr("Grid:")));
    View.CloseMap();
    // A chart without a georeference has no scale to print, but its file name still heads the
    // page.
    Open({.Size = {400, 300}, .Referenced = false});
    Print({});
    EXPECT_THAT(Text(), testing::AllOf(HasSubstr("chart.syn"), Not(HasSubstr("Print Scale"))));
}

TEST_F(PrintTest, TheDialogsRefuseAScaleThatDoesNotFitAndDropACancelledGrid) {
    Open({.Size = {400, 300}});
    TDialogScript user;
    user.Handle("CvnPrintDlg",
                [](QDialog& dialog) {
                    auto& printers = Child<QComboBox>(dialog, "PrinterComboBox");
                    printers.setCurrentIndex(printers.count() - 1);
                    emit printers.activated(printers.currentIndex());
                    auto& waypoints = Child<TCvnFloatEdit>(dialog, "WPScaleEdit");
                    // The waypoint scale is held to 100 at most, at the moment that a larger value
                    // is set.
                    waypoints.SetValue(250);
                    EXPECT_EQ(waypoints.Value(), 100);

                    auto& scale = Child<TCvnIntEdit>(dialog, "ScaleEdit");
                    // The dialog opens with the scale that fits the map to the page. It is the
                    // smallest number that the paper takes, since a smaller one means a larger
                    // map.
                    const qint64 fit = scale.Value();
                    Press(dialog, "ScaleRadioButton");
                    // One less than the fitting scale is already too large for the page. `accept`
                    // brings up the message answered in the next step of the script, leaves the
                    // dialog open and puts the fitting scale back.
                    scale.SetValue(fit - 1);
                    dialog.accept();
                    EXPECT_EQ(scale.Value(), fit);
                    Screenshot(dialog, "print_map");
                    // A much smaller map fits, so this second `accept` closes the dialog.
                    scale.SetValue(500'000);
                    dialog.accept();
                })
        .Message("will not fit", QMessageBox::Cancel)
        .Reject("GridSpacingDlg", [](QDialog& dialog) { Screenshot(dialog, "grid_spacing"); })
        .File(Pdf);
    // Cancelling the grid dialog drops only the grid: the map is still printed, at the scale
    // entered before.
    TMapPrinter(View).PrintWithDialog(false, true);
    EXPECT_THAT(Text(), testing::AllOf(HasSubstr("Print Scale 1 : 500"), Not(HasSubstr("Grid:"))));
}

TEST(PrintDialogs, AScaleThatOtherPaperTakesComesBackAndOneItRefusesIsChangedAloud) {
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    // A map wider than it is tall, which fits at a larger scale across the page.
    TCvnPrintDlg dialog(nullptr, printer,
                        [&] { return printer.pageLayout().orientation() == QPageLayout::Landscape ? 20'000 : 32'781; });
    auto& scale = Child<TCvnIntEdit>(dialog, "ScaleEdit");
    // Turns the paper and then tells the dialog, in this order, because the dialog works out the
    // fitting scale from the printer's current layout.
    const auto turn = [&](QPageLayout::Orientation orientation) {
        printer.setPageOrientation(orientation);
        emit Child<TPrinterRow>(dialog, "PrinterRow").OnChange();
    };
    Press(dialog, "ScaleRadioButton");
    // Between the two limits: 25 000 is too large a map for upright paper, which needs 32 781 or
    // more, but fits across the page, where 20 000 is enough.
    scale.SetValue(25'000);
    TDialogScript user;
    user.Message("It fits on landscape paper", QMessageBox::Cancel);
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The field falls back to the scale that fits, while the dialog remembers the 25 000 that was
    // refused.
    EXPECT_EQ(scale.Value(), 32'781);
    // Landscape paper takes the remembered scale, so it returns without a message: `user` has no
    // further step for one.
    turn(QPageLayout::Landscape);
    EXPECT_EQ(scale.Value(), 25'000);
    EXPECT_TRUE(user.Finished());

    // Going back to upright paper takes away a scale that had been accepted, so this time the
    // change is announced.
    user.Message("The print scale is now 1 : 32 781");
    turn(QPageLayout::Portrait);
    EXPECT_EQ(scale.Value(), 32'781);
    EXPECT_TRUE(user.Finished());
    // A scale that fits either way stays as it is.
    scale.SetValue(40'000);
    turn(QPageLayout::Landscape);
    EXPECT_EQ(scale.Value(), 40'000);
}

TEST(PrintDialogs, LeavingTheScaleFieldWithAScaleThatDoesNotFitGivesBackTheSmallestThatDoes) {
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    TCvnPrintDlg dialog(nullptr, printer, [] { return 25'000; });
    // Keyboard focus works only in an active window, so the dialog is shown and activated before
    // the field is given the focus.
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    Press(dialog, "ScaleRadioButton");
    auto& scale = Child<TCvnIntEdit>(dialog, "ScaleEdit");
    scale.setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(WaitUntil([&] { return scale.hasFocus(); }));
    TDialogScript user;
    user.Message("Invalid Print Scale.\nThe image will not fit on a page", QMessageBox::Cancel);
    scale.SetValue(10'000);
    // Tab moves the focus away and so triggers the check. 10 000 is below the limit of 25 000 and
    // brings up the message.
    QTest::keyClick(&scale, Qt::Key_Tab);
    EXPECT_TRUE(WaitUntil([&] { return user.Finished(); }));
    EXPECT_EQ(scale.Value(), 25'000);
    // The message box had taken over as active window. The dialog must be active again before the
    // focus of its field can be checked.
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_TRUE(WaitUntil([&] { return scale.hasFocus(); })) << "the field has the focus again";

    // A scale that fits is left as it is, and so is the field.
    scale.SetValue(50'000);
    QTest::keyClick(&scale, Qt::Key_Tab);
    EXPECT_EQ(scale.Value(), 50'000);
    EXPECT_FALSE(scale.hasFocus());
    Settle();
    EXPECT_TRUE(user.Finished());
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The option holds a scale because the scale button is chosen.
    EXPECT_EQ(dialog.Options().Scale, std::optional(50'000));
}

// A click on a button of the dialog is the button's: Print tells once of a scale that does not fit, and the scale comes
// back when the paper that takes it is chosen; Fit to page is chosen without a word.
TEST(PrintDialogs, AClickOnAButtonAfterAScaleThatDoesNotFitIsTheButtonsOwn) {
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    TCvnPrintDlg dialog(nullptr, printer,
                        [&] { return printer.pageLayout().orientation() == QPageLayout::Landscape ? 20'000 : 32'781; });
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto& scale = Child<TCvnIntEdit>(dialog, "ScaleEdit");
    // Chooses the scale button and types into the field with real focus, so that the click which
    // follows takes the focus away as a user's would. The window is activated each time, since a
    // message may have come up in between.
    const auto typeScale = [&](qint64 value) {
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        Press(dialog, "ScaleRadioButton");
        scale.setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(WaitUntil([&] { return scale.hasFocus(); }));
        scale.SetValue(value);
    };
    typeScale(25'000);
    {
        TDialogScript user;
        user.Message("It fits on landscape paper", QMessageBox::Cancel);
        // The click both leaves the field and presses the button. The script holds a single
        // message, so a second one, for leaving the field, would have no answer.
        QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        Settle();
        EXPECT_TRUE(user.Finished());
        EXPECT_TRUE(dialog.isVisible());
    }
    printer.setPageOrientation(QPageLayout::Landscape);
    emit Child<TPrinterRow>(dialog, "PrinterRow").OnChange();
    EXPECT_EQ(scale.Value(), 25'000) << "the scale comes back, as the message said";

    printer.setPageOrientation(QPageLayout::Portrait);
    // Below both limits, 20 000 and 32 781, so no turn of the paper could make it fit.
    typeScale(10'000);
    auto& fit = Child<QRadioButton>(dialog, "PageRadioButton");
    // A user's click: the press, a moment, the release.
    TDialogScript user;
    // Half the height from the left edge lies on the round mark of the radio button, however wide
    // the widget is.
    const QPoint onIt(fit.height() / 2, fit.height() / 2);
    QTest::mousePress(&fit, Qt::LeftButton, {}, onIt);
    // The pause lets events set off by the press, such as the loss of focus, be handled before the
    // release. A message coming up in between would take the click from the button.
    QTest::qWait(50);
    QTest::mouseRelease(&fit, Qt::LeftButton, {}, onIt);
    Settle();
    EXPECT_TRUE(user.Finished()) << "no message";
    EXPECT_TRUE(fit.isChecked());
    dialog.reject();
}

TEST_F(PrintTest, AMapThatCannotDrawItselfOnAPageIsPrintedAtOnceAsTheWindowShowsIt) {
    View.HostAs<TTestMap>()->OnPage = false;
    View.SetSelection({46.98, 7.97}, {47.02, 8.03});
    TDialogScript user;
    // The script has a file name and nothing else, so an options dialog coming up would not be
    // answered.
    user.File(Pdf);
    TMapPrinter(View).PrintWithDialog(true, false);
    EXPECT_TRUE(user.Finished());
    // The quick print: the scale and nothing else.
    const std::string text = Text();
    EXPECT_THAT(text, testing::AllOf(HasSubstr("Print Scale"), Not(HasSubstr(TTestMap::Path))));
    // The title is kept in the document information of the PDF, not in the text of the page, so
    // another tool reads it.
    EXPECT_THAT(RunTool("pdfinfo", {Pdf}).toStdString(), HasSubstr("Corvane - Vector Chart"));
}

TEST_F(PrintTest, AChartCardChartOffersThePageButNoDraft) {
    View.HostAs<TTestMap>()->Drafts = false;
    TDialogScript user;
    user.Accept("VectorPrintDlg",
                [](QDialog& dialog) {
                    auto& printers = Child<QComboBox>(dialog, "PrinterComboBox");
                    printers.setCurrentIndex(printers.count() - 1);
                    emit printers.activated(printers.currentIndex());
                    auto& draft = Child<QCheckBox>(dialog, "DraftCheckBox");
                    EXPECT_FALSE(draft.isEnabled());
                    EXPECT_FALSE(draft.isChecked());
                    // Code can still tick a disabled box. The printout must come out in full all
                    // the same, which the name of the map on the page shows.
                    draft.setChecked(true);
                    EXPECT_TRUE(Child<QCheckBox>(dialog, "ScaleCheckBox").isEnabled());
                })
        .File(Pdf);
    TMapPrinter(View).PrintWithDialog(true, false);
    EXPECT_TRUE(user.Finished());
    // The full printout, which names the map.
    EXPECT_THAT(Text(), HasSubstr(TTestMap::Path));
}

TEST_F(PrintTest, NothingIsPrintedWhenAnotherMapCameUpMeanwhile) {
    TDialogScript user;
    user.Accept("VectorPrintDlg",
                [this](QDialog& dialog) {
                    auto& printers = Child<QComboBox>(dialog, "PrinterComboBox");
                    printers.setCurrentIndex(printers.count() - 1);
                    emit printers.activated(printers.currentIndex());
                    Screenshot(dialog, "print_options");
                    // Replaces the map while the dialog is open, so the printer returns from the
                    // dialog to a view that shows something else than it was asked to print.
                    Open({.Size = {400, 300}});
                })
        .File(Pdf);
    // The printer must notice the change by itself and give up with an exception before a file is
    // written.
    EXPECT_THROW(TMapPrinter(View).PrintWithDialog(true, false), ECorvane);
    EXPECT_FALSE(QFile::exists(Pdf));
}

TEST(ScaleBar, HasRoundStepsAndAboutFiveCentimetres) {
    // Each bar comes to about 5 cm: 2500 m at 1 : 50 000 are exactly that, 4000 feet at 1 : 24 000
    // are 5.08 cm, 3 miles at 1 : 100 000 are 4.83 cm. The segments cut the label into round
    // steps, here 500 m, 1000 feet and 1 mile.
    const std::tuple<qint64, bool, int, const char*> cases[] = {
        {50'000, true, 5, "2500 m"},     {10'000, true, 5, "500 m"},     {1'000'000, true, 5, "50 km"},
        {24'000, false, 4, "4000 feet"}, {100'000, false, 3, "3 miles"}, {100'000'000, true, 10, "5000 km"}};
    for (const auto& [scale, metric, segments, label] : cases) {
        const TScaleBar bar = ChooseScaleBar(scale, metric).value();
        EXPECT_EQ(bar.Segments, segments) << scale;
        EXPECT_EQ(bar.Label, label);
    }
    // At so small a number there is no bar at all, and the result is empty.
    EXPECT_FALSE(ChooseScaleBar(99, true));
}

TEST(PrintDialogs, GridSpacingConvertsItsUnits) {
    DistanceUnits.Set(TUnitSystem::Metric);
    TGridSpacingDlg dialog(nullptr, DisplayGrid::LatLong, 3600);
    // The field is in degrees and the option in seconds of arc: 0.25 x 3600 = 900.
    Child<TDMSEdit>(dialog, "IntervalDMSEdit").SetValue(0.25);
    dialog.accept();
    EXPECT_NEAR(dialog.Options().Interval, 900, 1e-9);

    Press(dialog, "SpacingRadioButton");
    Child<QComboBox>(dialog, "SpacingComboBox").setCurrentIndex(0);
    auto& spacing = Child<TCvnFloatEdit>(dialog, "SpacingEdit");
    // Shown in three decimals; the spacing itself is kept whole while the text stands.
    EXPECT_EQ(spacing.text(), "0.787");
    // The first unit in the list is the inch, and the starting spacing is 0.02 m, so the value is
    // 0.787 401... Reading it back from the three decimals shown would lose the rest.
    EXPECT_NEAR(spacing.Value(), 0.02 / 0.0254, 1e-12);
    spacing.SetValue(1);
    dialog.accept();
    // An interval of 0 tells that the spacing on paper decides. The spacing is handed over in
    // metres, one inch being 0.0254.
    EXPECT_EQ(dialog.Options().Interval, 0);
    EXPECT_EQ(dialog.Options().MinSpacing, 0.0254);
}

TEST(PrintDialogs, PrintOptionsStartOverriddenOnlyForAScaleAboveAThousand) {
    QPrinter printer;
    // The limit itself does not count: 1000 leaves the override off and shows the 25 000 given as
    // the other scale, while 1001 turns it on and is shown itself.
    const std::tuple<int, bool, int> cases[] = {{1000, false, 25'000}, {1001, true, 1001}, {-1, false, 25'000}};
    for (const auto& [scale, overridden, shown] : cases) {
        TVectorPrintDlg dialog(nullptr, printer, scale, 25'000);
        EXPECT_EQ(Child<QCheckBox>(dialog, "ScaleCheckBox").isChecked(), overridden) << scale;
        EXPECT_EQ(Child<TCvnIntEdit>(dialog, "ScaleEdit").isEnabled(), overridden) << scale;
        EXPECT_EQ(Child<TCvnIntEdit>(dialog, "ScaleEdit").Value(), shown) << scale;
        dialog.accept();
        // Without the override the options hold no scale, even though the disabled field shows
        // one.
        EXPECT_EQ(dialog.Options().Scale, overridden ? std::optional(scale) : std::nullopt) << scale;
    }
    // Checked, the override prints at the scale entered, at one of a thousand or less too.
    TVectorPrintDlg dialog(nullptr, printer, -1, 25'000);
    Child<QCheckBox>(dialog, "ScaleCheckBox").click();
    Child<TCvnIntEdit>(dialog, "ScaleEdit").SetValue(500);
    dialog.accept();
    EXPECT_EQ(dialog.Options().Scale, std::optional(500));
}

TEST(PrintDialogs, APdaPictureTakesItsSizeFromAScaleAboveAThousandAndTalksEnglish) {
    // 0.2 degrees of longitude about the equator, 22,264 m, and 0.1 of latitude, 11,057 m, at 96 pixels an inch.
    const TLatLong corner1{0.1, 0}, corner2{0, 0.2};
    // 22,264 m at 1 : 100 000 are 0.22264 m on paper, or 841 pixels at 96 an inch. Halving the
    // scale number doubles the size before rounding, so the width becomes 1683 and not 1682.
    const QSize atStart{841, 418}, atFiftyThousand{1683, 836};
    struct TCase {
        qint64 Typed;
        /// To the refusal; after Retry the user types 50,000 and presses OK again.
        std::optional<QMessageBox::StandardButton> Answer;
        bool Accepted;
        // What the dialog reports afterwards: the scale entered if it was accepted, the 100 000 it
        // opened with if it was cancelled.
        int Scale;
    };
    const TCase cases[] = {{999, QMessageBox::Retry, true, 50'000},
                           {999, QMessageBox::Cancel, false, 100'000},
                           {0, QMessageBox::Cancel, false, 100'000},
                           {1000, std::nullopt, true, 1000},
                           {50'000, std::nullopt, true, 50'000}};
    // Another language is set on purpose: the title and the buttons of this dialog must stay
    // English.
    SetLanguage(LanguageOfCode("de"));
    std::vector<int> help;
    // The handler holds a reference to the local `help`, so it has to be taken out again before
    // the test ends.
    SetHelpHandler([&](int topic) { help.push_back(topic); });
    for (const auto& [typed, answer, accepted, scale] : cases) {
        TPalmScaleDlg dialog(nullptr, 100'000, corner1, corner2);
        TDialogScript user;
        user.Handle("PalmScaleDlg", [&, typed = typed, answer = answer](QDialog& shown) {
            EXPECT_EQ(shown.windowTitle(), "PDA Scale");
            const auto& buttons = Child<QDialogButtonBox>(shown, "Buttons");
            EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text(), "&OK");
            EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), "&Cancel");
            EXPECT_EQ(buttons.button(QDialogButtonBox::Help)->text(), "&Help");
            const auto& width = Child<QLabel>(shown, "ImageWidthLabel");
            const auto& height = Child<QLabel>(shown, "ImageHeightLabel");
            EXPECT_EQ(QSize(width.text().toInt(), height.text().toInt()), atStart);
            auto& edit = Child<TCvnIntEdit>(shown, "CvnIntEdit1");
            edit.setText("");
            EXPECT_EQ(width.text(), "841") << "no scale leaves the size shown";
            edit.SetValue(typed);
            Press(shown, "OkButton");
            // In the other cases the dialog is closed by now, by OK or by the answer Cancel. Only
            // Retry leaves it open for a second try.
            if (answer != QMessageBox::Retry) return;
            EXPECT_TRUE(shown.isVisible());
            // Retry keeps the refused number in the field for the user to correct.
            EXPECT_EQ(edit.Value(), 999);
            edit.SetValue(50'000);
            EXPECT_EQ(QSize(width.text().toInt(), height.text().toInt()), atFiftyThousand);
            Press(shown, "HelpButton");
            Screenshot(shown, "pda_scale");
            Press(shown, "OkButton");
        });
        // The message is put in the script only for the scales that are refused. For the others,
        // one coming up would find no answer.
        if (answer) user.Message("The scale must be greater than 1:1000", *answer);
        EXPECT_EQ(dialog.Execute(), accepted) << typed;
        EXPECT_TRUE(user.Finished()) << typed;
        EXPECT_EQ(dialog.Scale(), scale) << typed;
        EXPECT_EQ(dialog.ImageSize(), dialog.ImageSizeAt(scale));
    }
    SetHelpHandler({});
    SetLanguage(Language::English);
    // Help is pressed in the Retry case alone, so one call is expected from all five cases.
    EXPECT_EQ(help, std::vector<int>{2927});
    const QSize size = TPalmScaleDlg(nullptr, 50'000, corner1, corner2).ImageSize();
    EXPECT_EQ(size, atFiftyThousand);

    // The whole world is the length of the equator across, not the nothing between its two edges at 180 degrees; a
    // box across 180 degrees is as wide as its twin beside Greenwich.
    const double equator = 2 * std::numbers::pi * 6'378'137;
    const int worldWide = TPalmScaleDlg(nullptr, 10'000'000, {85, -180}, {-85, 180}).ImageSize().width();
    // 40 075 km at 1 : 10 000 000 are about 4 m of paper, or some 15 146 pixels.
    EXPECT_NEAR(worldWide, equator * Dpi / PaperMetresPerInch / 10'000'000, 1);
    // From 179.9 to 180.1 degrees is again a width of 0.2 degrees, so the size must equal that of
    // the box at longitude 0.
    EXPECT_EQ(TPalmScaleDlg(nullptr, 50'000, {0.1, 179.9}, {0, 180.1}).ImageSize(), atFiftyThousand);
}

TEST_F(PrintTest, TheWindowFillsTheWidthOfAnUprightPageWithItsCreditBesideTheLogo) {
    TTestMap& map = *View.HostAs<TTestMap>();
    map.Credit = "Sea Charts";
    map.Logo = QImage(40, 20, QImage::Format_RGB32);
    map.Logo.fill(Qt::green);
    const TScreenPrintout printout(View, {{600, 900}});
    const QSizeF window = View.Projection().Viewport().size();
    // The window must be wider in proportion than the page. Only then does the width decide the
    // size, as the next checks assume.
    ASSERT_GT(window.width() / window.height(), 600.0 / 900);
    EXPECT_EQ(printout.Frame().width(), 600);
    EXPECT_NEAR(printout.Frame().height(), 600 * window.height() / window.width(), 1e-6);
    // What is left of the height is shared evenly above and below the map: the middle of 900 is
    // 450.
    EXPECT_NEAR(printout.Frame().center().y(), 450, 1e-6);
    const TLatLong west = View.ScreenToLatLon({0, window.height() / 2});
    const TLatLong east = View.ScreenToLatLon({window.width(), window.height() / 2});
    // The ground length of the window's middle row over the width of the paper, 600 / 96 x 0.0254
    // = 0.15875 m. A row of 15,875 m would give 1 : 100 000.
    EXPECT_EQ(printout.Scale(), Round64(GreatCircleDistanceBearing(west, east).Distance / (600.0 / 96 * 0.0254)));

    QImage sheet(600, 900, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
        QPainter painter(&sheet);
        printout.Paint(painter);
    }
    const QRectF logo = BoundsOf(sheet, qRgb(0, 255, 0));
    // The logo sits in the lower right corner of the page. Its edges equal the page size because
    // `BoundsOf` gives the edge one past the last pixel.
    EXPECT_EQ(logo.right(), 600);
    EXPECT_EQ(logo.bottom(), 900);
    int letters = 0;
    for (int y = int(logo.top()); y < 900; ++y) {
        // Dark pixels in the rows of the logo, from the middle of the page to its left edge, can
        // only be the letters of the credit.
        for (int x = 300; x < int(logo.left()); ++x) letters += IsDark(sheet.pixel(x, y));
    }
    EXPECT_GT(letters, 20);
}

TEST_F(PrintTest, AWindowAcrossHalfTheGlobeOnTheEquatorPrintsWithoutAScale) {
    // The window's edges on its middle row lie opposite on the globe, on the equator.
    const QRectF window = View.Projection().Viewport();
    // Centres the map on the equator and measures how many degrees of longitude the window covers.
    // It is called again after each change of scale.
    const auto span = [&] {
        View.CenterOn({0, 0});
        const TLatLong west = View.ScreenToLatLon({window.left(), window.center().y()});
        const TLatLong east = View.ScreenToLatLon({window.right(), window.center().y()});
        EXPECT_EQ(west.Latitude, 0);
        EXPECT_EQ(east.Latitude, 0);
        // Shifting by 180 before and after gives a span between 0 and 360 instead of one that
        // turns negative past half the globe: from -100 to 100 it gives 200, not -160.
        return NormalizeDegrees180(east.Longitude - west.Longitude - 180) + 180;
    };
    // The span grows with the scale, but not in proportion: two steps reach half the globe.
    for (int step = 0; step < 2; ++step) View.SetVectorScale(180.0 * View.GetVectorScale() / span());
    ASSERT_NEAR(span(), 180, 0.5);

    const TScreenPrintout printout(View, {{600, 900}});
    // A scale of 0 stands for none, and painting has to cope with it.
    EXPECT_EQ(printout.Scale(), 0);
    QImage sheet(600, 900, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    EXPECT_NO_THROW(printout.Paint(painter));
    painter.end();
    // The sea on the sheet shows that the map itself was still painted, not just that nothing was
    // thrown.
    EXPECT_NE(BoundsOf(sheet, TTestMap::SeaColor), QRectF());
}
