/*
 * Builds SVG fragments for buoys, beacons, topmarks, lights and landmarks from their attributes.
 * For all but the light flare, an attribute value picks an outline from a table through Pick;
 * Painted fills those of marks and topmarks with the listed colours, and the public functions add
 * the position circle or move the shape into place. Colours stay as names such as $ink, so the
 * text does not depend on the colour table until ResolveEncColours replaces them. Nothing here
 * keeps state between calls.
 */
#include "charts/presentation/symbols.h"

#include <map>

using enum S57Attr;

namespace {

/// By the value of an attribute; the entry 0 serves every other value.
using TShapes = std::map<int, const char*>;

// Keyed by the numbers in COLOUR. There is no entry for 7, so it falls back to $nodata.
const TShapes Paints{{0, "$nodata"},  {1, "$white"},    {2, "$black"}, {3, "$red"},    {4, "$green"},
                     {5, "$blue"},    {6, "$yellow"},   {8, "$brown"}, {9, "$orange"}, {10, "$magenta"},
                     {11, "$orange"}, {12, "$magenta"}, {13, "$pink"}};

// These stand on the charted position: they start at y = 0 and rise, as negative y points up in
// SVG. A value without an entry, such as 4, gives the pillar.
const TShapes PaperBuoys{
    {0, "M-6 0l4-4.5 2-10.5h3l0 10.5 3 4.5z"},  // pillar
    {1, "M-6 0q1-9 8-13q5 6 4 13z"},            // conical
    {2, "M-6.5 0l2-11h11l-2 11z"},              // can
    {3, "M-5 0a6.5 6.5 0 1 1 10 0z"},           // spherical
    {5, "M-2 0l2.5-15h3.5l-2 15z"},             // spar
    {6, "M-6 0q-3-4 0-8h12q3 4 0 8z"},          // barrel
    {7, "M-9 0l3-7h12l3 7z"},                   // super-buoy
};
// Drawn around the position instead of standing on it: the can runs from -6 to 6.
const TShapes SimpleBuoys{
    {0, "M-6 6l3.5-4 1-10h3l1 10 3.5 4z"},
    {1, "M-7 6l7-14 7 14z"},
    {2, "M-5.5-6h11v12h-11z"},
    {3, "M-6.5 0a6.5 6.5 0 1 1 13 0a6.5 6.5 0 1 1-13 0z"},
    {5, "M-2.5-8h5v15h-5z"},
    {6, "M-6 4.5q-3-4.5 0-9h12q3 4.5 0 9z"},
    {7, "M-9 4l3-9h12l3 9z"},
};
const TShapes PaperBeacons{
    {0, "M-2 0v-15h4v15z"},                                                 // pile
    {1, "M-1.3 0v-15h2.6v15z"},                                             // stake
    {2, "M-.8 0v-9l-4-5h1.5l3.3 4 3.3-4h1.5l-4 5v9z"},                      // withy
    {3, "M-5.5 0l2-15h7l2 15z"},                                            // tower
    {4, "M-5.5 0l3-15h5l3 15zM-4.5-5h9M-3.5-10h7"},                         // lattice
    {6, "M-6 0a3.5 3.5 0 0 1 2.5-6a3.5 4 0 1 1 7 0a3.5 3.5 0 0 1 2.5 6z"},  // cairn
};
// Only towers and lattices keep a shape of their own; a withy, value 2, becomes the plain
// rectangle.
const TShapes SimpleBeacons{{0, "M-3-8h6v14h-6z"}, {3, "M-5.5 6l2-14h7l2 14z"}, {4, "M-5.5 6l3-14h5l3 14z"}};

// Named because several topmark values share a shape: 1, 16 and 24 all give this cone.
constexpr char ConeUp[] = "M-4.5 0l4.5-8 4.5 8z";
constexpr char ConeDown[] = "M0 0l-4.5-8h9z";
constexpr char Sphere[] = "M0 0a3.5 3.5 0 1 1 0-7a3.5 3.5 0 1 1 0 7z";
constexpr char Diamond[] = "M0 0l-4.5-4.5 4.5-4.5 4.5 4.5z";
/// Each stands on (0, 0).
const TShapes Topmarks{
    {0, "M-3.5 0v-7h7v7z"},
    {1, ConeUp},
    {2, ConeDown},
    {3, Sphere},
    {4, "M0 0a3 3 0 1 1 0-6a3 3 0 1 1 0 6zM0-7a3 3 0 1 1 0-6a3 3 0 1 1 0 6z"},
    {5, "M-3 0v-8h6v8z"},
    {6, "M-5 0v-6h10v6z"},
    {7, "M-3 0l-1.2-1.2 3-3-3-3 1.2-1.2 3 3 3-3 1.2 1.2-3 3 3 3-1.2 1.2-3-3z"},
    {8, "M-1 0v-3h-3v-2h3v-3h2v3h3v2h-3v3z"},
    {9, Diamond},
    {10, "M-4 0l4-6 4 6zM0-6l-4-6h8z"},
    {11, "M0 0l-4-6h8zM-4-7l4-6 4 6z"},
    {12, Diamond},
    {13, "M-4 0l4-6 4 6zM-4-7l4-6 4 6z"},
    {14, "M0 0l-4-6h8zM0-7l-4-6h8z"},
    {15, ConeDown},
    {16, ConeUp},
    {17, "M0 0v-9h7v5h-7z"},
    {20, "M-5 0v-6h10v6z"},
    {21, "M-3 0v-9h6v9z"},
    {22, "M-5 0l2-7h6l2 7z"},
    {23, "M-3 0l-2-7h10l-2 7z"},
    {24, ConeUp},
    {25, ConeDown},
    {26, Sphere},
};

// Starts 2 above the position, just clear of the circle of radius 1.6 that LandmarkSymbol draws
// there.
constexpr char Cross[] = "M0-2v-11M-3.5-9.5h7";
constexpr char Monument[] = "M-5 0h3M2 0h3M-3.5 0l2-12h3l2 12M-2.5-5l4.5-3";
/// Each stands on the circle of the position.
const TShapes Landmarks{
    {0, "M-4.5 0a4.5 4.5 0 1 1 9 0a4.5 4.5 0 1 1-9 0"},
    {3, "M-5 0h3M2 0h3M-3 0l1-13h4l1 13M0-15q2-3 4-1t4-1"},  // chimney
    {5, "M0-2v-13h7v4.5h-7"},                                // flagstaff
    {6, "M-2-1v-10h4v10M0-12q-3-2 1-6q2 4-1 6"},             // flare stack
    {7, "M-4 0l4-16 4 16M-4-17l2 2M4-17l-2 2"},              // mast
    {9, Monument},
    {10, Monument},
    {12, Monument},
    {13, Monument},
    {14, Cross},
    {15, "M-6 0a6 7 0 0 1 12 0h-4M-6 0h4"},                     // dome
    {17, "M-6 0h4M2 0h4M-4 0l1.5-11v-3h5v3l1.5 11M-2.5-11h5"},  // tower
    {18, "M0-2v-8M-5-15l10 10M5-15l-10 10"},                    // windmill
    {19, "M0-2v-9v-6M0-11l5 3M0-11l-5 3"},                      // wind motor
    {20, Cross},
};

const char* Pick(const TShapes& shapes, int value) {
    // Every table needs an entry 0, since at() throws when the key is missing.
    return shapes.at(shapes.contains(value) ? value : 0);
}

/// The shape in the mark's colours: bands from the top, or stripes.
QString Painted(const char* shape, const TS57Feature& mark, int defaultColour = 0) {
    constexpr int VerticalStripes = 2;
    constexpr int BorderStripe = 6;
    std::vector<int> colours = mark.List(COLOUR);
    // A mark without colours gets the default: 0 paints it $nodata, and topmarks pass 2 for black.
    if (colours.empty()) colours = {defaultColour};
    // With one colour or a border stripe, the whole shape takes the first colour.
    if (colours.size() == 1 || mark.HasAny(COLPAT, {BorderStripe})) {
        return QString("<path d='%1' fill='%2'/>").arg(shape, Pick(Paints, colours.front()));
    }
    QString stops;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        // Two stops per colour, near the two ends of its band, keep the edges sharp. With three
        // colours the first band holds from 0.003 to 0.33 and the second starts at 0.337, so they
        // blend only in the narrow gap.
        for (const double edge : {i + 0.01, i + 0.99}) {
            stops +=
                QString("<stop offset='%1' stop-color='%2'/>").arg(edge / colours.size()).arg(Pick(Paints, colours[i]));
        }
    }
    // The gradient runs across the bounding box of the shape: left to right for vertical stripes,
    // otherwise top to bottom, which puts the first colour on top.
    const char* direction = mark.HasAny(COLPAT, {VerticalStripes}) ? "x2='1' y2='0'" : "x2='0' y2='1'";
    // The id is fixed, so one SVG document can hold only one shape painted this way.
    return QString(
               "<defs><linearGradient id='paint' x1='0' y1='0' %1>%2</linearGradient></defs>"
               "<path d='%3' fill='url(#paint)'/>")
        .arg(direction, stops, shape);
}

// The position mark is added last so that it lies over the painted body. Paper symbols get a
// waterline with an open circle, simplified ones a small dot.
QString MarkSymbol(const char* shape, const TS57Feature& mark, bool traditional) {
    return Painted(shape, mark) + (traditional ? "<path d='M-8 0h16'/><circle r='1.8' fill='$halo'/>"
                                               : "<circle r='1.1' fill='$ink' stroke='none'/>");
}

}  // namespace

QString BuoySymbol(const TS57Feature& buoy, bool traditional) {
    return MarkSymbol(Pick(traditional ? PaperBuoys : SimpleBuoys, buoy.Choice(BOYSHP)), buoy, traditional);
}

QString BeaconSymbol(const TS57Feature& beacon, bool traditional) {
    return MarkSymbol(Pick(traditional ? PaperBeacons : SimpleBeacons, beacon.Choice(BCNSHP)), beacon, traditional);
}

QString TopmarkSymbol(const TS57Feature& topmark, bool traditional) {
    constexpr int Black = 2;
    // Lifts the foot of the topmark to the top of the mark: the paper pillar ends at -15, the
    // tallest simplified shapes at -8. The highest topmarks are 13 tall and so reach -28, within
    // EncSymbolReach.
    return QString("<g transform='translate(0 %1)' stroke-width='.9'>%2</g>")
        .arg(traditional ? "-15" : "-8.5", Painted(Pick(Topmarks, topmark.Choice(TOPSHP)), topmark, Black));
}

EncColour LightColour(const TS57Feature& light) {
    static const std::map<std::vector<int>, EncColour> colours{
        {{1}, EncColour::Yellow}, {{3}, EncColour::Red},    {{4}, EncColour::Green},  {{5}, EncColour::Blue},
        {{6}, EncColour::Yellow}, {{9}, EncColour::Orange}, {{11}, EncColour::Orange}};
    // The whole list is the key, so a light with two colours, such as 3 and 4, is not found and
    // becomes magenta, as does one without a colour. Colour 1, which is $white on a buoy, gives a
    // yellow light.
    const auto found = colours.find(light.List(COLOUR));
    return found != colours.end() ? found->second : EncColour::Magenta;
}

QString LightFlareSymbol(const TS57Feature& light) {
    // The flare runs to the lower right from just beside the position, which has its own dot.
    return QString(
               "<path d='M2 2l13 7.5a4.2 4.2 0 1 1-5.5 5.5z' fill='%1' fill-opacity='.9' stroke-width='.7'/>"
               "<circle r='1.3' fill='$ink' stroke='none'/>")
        .arg(EncColourName(LightColour(light)));
}

QString LandmarkSymbol(const TS57Feature& landmark) {
    constexpr int Conspicuous = 1;
    // The colour is set on the group, so the outline and the position circle share it: ink for a
    // conspicuous landmark, brown for the rest.
    return QString("<g stroke='%1'><path d='%2'/><circle r='1.6'/></g>")
        .arg(landmark.Choice(CONVIS) == Conspicuous ? "$ink" : "$brown", Pick(Landmarks, landmark.Choice(CATLMK)));
}
