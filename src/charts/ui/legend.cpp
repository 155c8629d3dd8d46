/*
 * Builds a dialog that pairs small sample pictures with captions, grouped by topic. A function for
 * each kind of topic makes a list of entries, DrawSample turns an entry into a pixmap with the
 * chart's own sprites and line painter, and AddGroup lays the results out in a titled grid. The
 * settings are loaded once, in the constructor, and handed down, so the samples share one colour
 * table. The pixmaps are drawn at that moment and are not redrawn here when the settings change
 * later.
 */
#include "charts/ui/legend.h"

#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>

#include "charts/drawing/line_painter.h"
#include "charts/drawing/sprites.h"
#include "charts/presentation/class_styles.h"
#include "charts/presentation/symbols.h"
#include "charts/s57/s57_dictionary.h"
#include "core/translate.h"
#include "geodesy/calibration/vector_mapping.h"

namespace {

using enum S57Class;
using enum S57Attr;

// In logical pixels; DrawSample multiplies it by the pixel ratio.
constexpr QSize SampleSize{64, 48};
// Counts pairs of sample and caption, so the grid itself has twice as many columns.
constexpr int Columns = 3;

// What one sample shows. A fill takes the place of the line, while a symbol is drawn over either;
// with no fill the ground is deep water.
struct TLegendEntry {
    QString Caption;
    QString Symbol = {};
    std::optional<EncColour> Fill = {};
    std::optional<TEncLineStyle> Line = {};
};

using TEntries = std::vector<TLegendEntry>;

// Captions come from the S-57 dictionary and looks from the chart's class styles, so a changed
// style shows here by itself.
TEntries OfClasses(std::initializer_list<S57Class> classes) {
    TEntries entries;
    for (const S57Class each : classes) {
        const TEncClassStyle& style = StyleOfClass(each);
        // A filled class gives up its symbol here and its line in DrawSample, which leaves a plain
        // patch of its colour.
        entries.push_back({S57ClassName(each), style.Fill ? "" : style.Symbol, style.Fill, style.Line});
    }
    return entries;
}

TEntries Depths() {
    using enum EncColour;
    return {{Translate("Legend.Drying", "Dries at low water"), {}, Drying},
            {Translate("Legend.VeryShallow", "Shallow water"), {}, VeryShallow},
            {Translate("Legend.MediumShallow", "Shallower than the safety contour"), {}, MediumShallow},
            {Translate("Legend.MediumDeep", "Between safety and deep contour"), {}, MediumDeep},
            {Translate("Legend.Deep", "Deep water"), {}, Deep},
            {Translate("F0307640", "Safety Contour"), {}, {}, TEncLineStyle{SafetyContour, 2}}};
}

TEntries Dangers() {
    using namespace EncSymbol;
    // The symbol string may join several symbols: the dangerous wreck is the danger circle
    // followed by the sunken wreck, drawn as one picture.
    return {{Translate("Legend.Isolated", "Isolated danger in safe water"), IsolatedDanger},
            {Translate("Legend.SunkenRock", "Underwater rock"), SunkenRock},
            {Translate("Legend.RockAwash", "Rock awash"), RockAwash},
            {Translate("Legend.DryingRock", "Rock that covers and uncovers"), DryingRock},
            {Translate("Legend.DangerousWreck", "Dangerous wreck"), QString(DangerCircle) + SunkenWreck},
            {Translate("Legend.Wreck", "Wreck, not dangerous"), SunkenWreck},
            {Translate("Legend.VisibleWreck", "Wreck that shows"), VisibleWreck},
            {S57ClassName(OBSTRN), Obstruction},
            {Translate("Legend.Foul", "Foul ground"), FoulGround}};
}

// Makes up features with just the attributes that matter and asks the chart's symbol functions for
// their symbols. The traditional choice reaches buoys, beacons and topmarks; the other entries
// look the same either way.
TEntries Aids(bool traditional) {
    // Shapes and colours are the codes of the object catalogue.
    const auto mark = [](S57Attr shape, const char* code, const char* colours) {
        // Colours are a list of codes parted by commas, so "2,6" names two.
        return TS57Feature{.Attributes = {{shape, code}, {COLOUR, colours}}};
    };
    // The topmark has its own shape attribute, so it is a second feature whose symbol is appended
    // to the buoy's.
    const TS57Feature cardinal = mark(BOYSHP, "4", "2,6");
    return {{Translate("Legend.Can", "Can buoy, red"), BuoySymbol(mark(BOYSHP, "2", "3"), traditional)},
            {Translate("Legend.Cone", "Conical buoy, green"), BuoySymbol(mark(BOYSHP, "1", "4"), traditional)},
            {Translate("Legend.Cardinal", "North cardinal buoy"),
             BuoySymbol(cardinal, traditional) + TopmarkSymbol(mark(TOPSHP, "13", "2"), traditional)},
            {S57ClassName(BOYSPP), BuoySymbol(mark(BOYSHP, "3", "6"), traditional)},
            {S57ClassName(BCNLAT), BeaconSymbol(mark(BCNSHP, "1", "3"), traditional)},
            {S57ClassName(LIGHTS), LightFlareSymbol({.Attributes = {{COLOUR, "1"}}})},
            {S57ClassName(LNDMRK), LandmarkSymbol({.Attributes = {{CATLMK, "17"}, {CONVIS, "1"}}})},
            {Translate("Legend.Mooring", "Mooring buoy"), EncSymbol::MooringBuoy},
            {S57ClassName(LITVES), EncSymbol::LightVessel},
            {S57ClassName(FOGSIG), EncSymbol::FogSignal},
            {S57ClassName(RTPBCN), EncSymbol::RadarBeacon},
            {S57ClassName(RADRFL), EncSymbol::RadarReflector}};
}

// Works in device pixels throughout: at a ratio of 2 the pixmap is 128 by 96, and the label still
// shows it as 64 by 48 because the ratio is set at the end.
QPixmap DrawSample(const TLegendEntry& entry, EncColourTable table, double pixelRatio) {
    // The line painter needs a view, for which a mapping with a size and no chart position is
    // enough here.
    TCvnVectorMapping mapping;
    mapping.SetWidth(SampleSize.width());
    mapping.SetHeight(SampleSize.height());
    const TEncView view(mapping, pixelRatio);
    QPixmap sample(SampleSize * pixelRatio);
    sample.fill(EncColourOf(entry.Fill.value_or(EncColour::Deep), table));
    QPainter painter(&sample);
    painter.setRenderHint(QPainter::Antialiasing);
    if (entry.Line && !entry.Fill) {
        // A line alone runs through the middle; with a symbol it moves up to a tenth of the
        // height, 9.6 of 96 pixels, to keep clear of it.
        const double y = sample.height() * (entry.Symbol.isEmpty() ? 0.5 : 0.1);
        TEncLinePainter lines(painter, view, table);
        lines.SetStyle(*entry.Line);
        lines.Draw(std::array{QPointF(0, y), QPointF(sample.width(), y)});
    }
    if (!entry.Symbol.isEmpty()) {
        TEncSprites sprites;
        // The sprites depend on colour table and pixel ratio, so they are prepared before a symbol
        // is taken.
        sprites.Prepare(table, pixelRatio);
        const QImage symbol = sprites.Symbol(entry.Symbol).Image;
        // Lays centre on centre: in a 128 by 96 sample a 20 by 20 symbol starts at (63 - 9, 47 -
        // 9), which is (54, 38).
        painter.drawImage(sample.rect().center() - symbol.rect().center(), symbol);
    }
    // Painting ends before the pixmap is changed and returned. Setting the ratio any earlier would
    // make the painter scale the coordinates above.
    painter.end();
    sample.setDevicePixelRatio(pixelRatio);
    return sample;
}

// The page must already have a layout, to which the group is appended; the widgets belong to the
// page through their parents.
void AddGroup(QWidget& page, const QString& title, const TEntries& entries, EncColourTable table) {
    auto* group = new QGroupBox(title, &page);
    page.layout()->addWidget(group);
    auto* grid = new QGridLayout(group);
    for (int i = 0; i < std::ssize(entries); ++i) {
        // Entry 4 goes to row 1, with its sample in column 1 * 2 = 2 and its caption in column 3.
        const int column = i % Columns * 2;
        auto* sample = new QLabel(group);
        sample->setPixmap(DrawSample(entries[i], table, page.devicePixelRatioF()));
        auto* caption = new QLabel(entries[i].Caption, group);
        caption->setWordWrap(true);
        grid->addWidget(sample, i / Columns, column);
        grid->addWidget(caption, i / Columns, column + 1);
        // Spare width goes to the captions, so the samples stay beside their text.
        grid->setColumnStretch(column + 1, 1);
    }
}

}  // namespace

TEncLegendDlg::TEncLegendDlg(QWidget* parent)
    : TDialog(parent, "EncLegendDlg", Translate("Legend.Title", "ENC Legend"), QDialogButtonBox::Close) {
    const TEncDisplaySettings settings = TEncDisplaySettings::Load();
    // The groups appear on the page in this order.
    const std::pair<QString, TEntries> groups[] = {
        {Translate("Legend.Depths", "Depths"), Depths()},
        {Translate("Legend.Dangers", "Dangers"), Dangers()},
        {Translate("Legend.Aids", "Aids to Navigation"), Aids(settings.Traditional)},
        {Translate("Legend.Areas", "Areas and Routes"),
         OfClasses({ACHARE, RESARE, CTNARE, PRCARE, CBLSUB, PIPSOL, TSSLPT, TSEZNE, TSSBND, FAIRWY, RECTRC, FERYRT,
                    PILBOP, MARCUL, WEDKLP})},
        {Translate("Legend.Land", "Land and Harbours"), OfClasses({LNDARE, BUAARE, BUISGL, COALNE, SLCONS, SMCFAC})}};
    auto* page = Make<QWidget>(this, "LegendPage");
    // AddGroup takes the layout from the page, so it has to be there before the loop.
    new QVBoxLayout(page);
    for (const auto& [title, entries] : groups) AddGroup(*page, title, entries, settings.ColourTable);
    auto* scroller = Make<QScrollArea>(this, "ScrollBox");
    scroller->setFrameShape(QFrame::NoFrame);
    // The page follows the width of the scroller, which lets the captions wrap.
    scroller->setWidgetResizable(true);
    scroller->setWidget(page);
    Body()->addWidget(scroller);
    resize(820, 660);
}
