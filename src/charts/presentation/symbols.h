/*
 * Holds the fixed chart symbols as SVG text and declares the functions that build the others from
 * a feature's attributes. Each constant consists of complete elements, so two can be joined into
 * one symbol, and the later one is painted over the earlier. The styling rules use this to lay a
 * stroke over the anchor or a wreck over the danger circle. Since y grows downwards in SVG, shapes
 * that rise from the position have negative y.
 */
#pragma once

#include "charts/presentation/feature_style.h"

// A symbol is a piece of SVG around the charted position (0, 0), no further than `EncSymbolReach` from it. It is
// outlined in ink and unfilled unless it says otherwise, and names its colours as the colour tables do.

inline constexpr int EncSymbolReach = 32;

namespace EncSymbol {

// The tiny stroke at the end, v.1, makes the dot of the question mark; Caution and Precaution use
// the same trick.
inline constexpr char Unknown[] =
    "<g stroke='$magenta' stroke-width='1.4'><path d='M-3-3a3 3 0 1 1 4.5 2.6Q0 .5 0 2.5M0 5.5v.1'/></g>";
inline constexpr char Islet[] = "<circle r='2.2' fill='$ground' stroke='$coast'/>";
// A solid dot has to switch the stroke off, or it would get the usual ink outline. It also marks
// the position of a sector light and of a mooring post.
inline constexpr char Pile[] = "<circle r='1.7' fill='$coast' stroke='none'/>";
inline constexpr char Dolphin[] = "<rect x='-2.5' y='-2.5' width='5' height='5' fill='$building' stroke='$coast'/>";
inline constexpr char Building[] = "<rect x='-2.5' y='-2.5' width='5' height='5' fill='$building' stroke='$brown'/>";
inline constexpr char Tank[] = "<circle r='3' fill='$building' stroke='$brown'/>";
inline constexpr char Town[] =
    "<circle r='3.5' fill='$town' stroke='$brown'/><circle r='1' fill='$brown' stroke='none'/>";
inline constexpr char Peak[] = "<path d='M0-3l3 5h-6z' fill='$brown' stroke='none'/>";
inline constexpr char ControlPoint[] = "<path d='M0-5l4.5 8h-9zM0 0v.1' stroke='$brown'/>";
inline constexpr char Platform[] = "<rect x='-4.5' y='-4.5' width='9' height='9'/><circle r='1' fill='$ink'/>";
inline constexpr char Crane[] = "<path d='M-3 0h6M0 0v-11M-3-9l11-3v5' stroke='$brown'/>";
inline constexpr char Airfield[] = "<path d='M0-7v13M-7 2l7-4 7 4M-3 7l3-1 3 1' stroke='$brown' stroke-width='1.6'/>";
// The mast starts at -1.5, on the rim of the position circle, so the circle stays open.
inline constexpr char Station[] = "<circle r='1.5'/><path d='M0-1.5v-11l7 2.5-7 2.5' fill='$white'/>";
// With radii of 9 and 12, this ring and that of RadarBeacon stay apart when both lie on one
// position.
inline constexpr char RadioStation[] = "<circle r='9' stroke='$magenta'/>";
inline constexpr char RadarBeacon[] = "<circle r='12' stroke='$magenta' stroke-dasharray='4 3'/>";
// Lies between -20 and -25, above the body of a buoy, which reaches no higher than -15.
inline constexpr char RadarReflector[] =
    "<path d='M-4-20a5 5 0 0 1 8 0M0-22v-3M-3-21l-2-3M3-21l2-3' stroke='$magenta'/>";
// The arcs open to the lower left, while the light flare points to the lower right, so both can be
// read at one position.
inline constexpr char FogSignal[] =
    "<path d='M-8 1a8 8 0 0 0 4 6M-11.5 2a12 12 0 0 0 6 8M-15 3a15 15 0 0 0 8 10' stroke='$magenta'/>";
inline constexpr char PilotBoarding[] =
    "<g stroke='$magenta'><circle r='8'/><path d='M0-6l3 6-3 6-3-6z' fill='$magenta'/></g>";
inline constexpr char Marina[] = "<g stroke='$magenta'><circle r='8'/><path d='M-4 3h8l-2 2h-4zM0 2v-8l4 7h-7z'/></g>";
// Reaches about 8 to each side, which matches the diagonal of Forbidden.
inline constexpr char Anchor[] =
    "<g stroke='$magenta' stroke-width='1.4'><circle cy='-7.5' r='1.6'/>"
    "<path d='M0-6v14M-4-3h8M-7 3q2 5 7 5t7-5'/></g>";
inline constexpr char Fish[] = "<path d='M-8 0q6-7 15 3v-6q-9 10-15 3z' stroke='$magenta' stroke-width='1.3'/>";
/// Laid over the anchor or the fish.
inline constexpr char Forbidden[] = "<path d='M-8 8L8-8' stroke='$magenta' stroke-width='1.8'/>";
inline constexpr char NoEntry[] =
    "<g stroke='$magenta'><circle r='8' stroke-width='1.3'/><path d='M-4 0h8' stroke-width='3'/></g>";
inline constexpr char Caution[] =
    "<g stroke='$magenta'><circle r='7.5'/><path d='M0-4v4.5M0 3.8v.1' stroke-width='1.8'/></g>";
inline constexpr char Precaution[] =
    "<g stroke='$magenta'><path d='M0-10l10 17h-20z'/><path d='M0-4v5M0 4.3v.1' stroke-width='1.8'/></g>";
inline constexpr char Cable[] = "<path d='M2-8l-5 7 6 1-5 8' stroke='$magenta' stroke-width='1.4'/>";
inline constexpr char Pipeline[] =
    "<g stroke='$magenta' fill='$magenta'><path d='M-10 0h6M2 0h6'/><circle cx='-3' r='1.6'/><circle cx='9' "
    "r='1.6'/></g>";
// Drawn pointing north, because SymbolBearing turns it from there. It runs from -24 to 23, so it
// turns roughly about its middle and stays within EncSymbolReach at every bearing.
inline constexpr char TrafficArrow[] = "<path d='M0-24l9 14h-5v33h-8v-33h-5z' stroke='$magenta' stroke-width='1.3'/>";
// Runs evenly from -24 to 24 and looks the same when turned by 180 degrees, so either of two
// opposite bearings gives the same picture.
inline constexpr char TwoWayArrow[] = "<path d='M0-24l9 14h-5v20h5l-9 14-9-14h5v-20h-5z' stroke='$magenta'/>";
inline constexpr char Roundabout[] =
    "<path d='M11 0a11 11 0 1 0-11 11M7 4l4-5 4 5' stroke='$magenta' stroke-width='1.4'/>";
inline constexpr char CallingPoint[] = "<g stroke='$magenta'><circle r='4'/><path d='M-4-2l4-9 4 9'/></g>";
// Points north too, as its bearing is applied in the same way as that of the traffic arrows.
inline constexpr char Current[] = "<path d='M0 14v-28M-4-8l4-6 4 6M0 10l4 4M0 6l4 4' stroke='$faint'/>";
inline constexpr char Overfalls[] =
    "<path d='M-9-1q1.5-4 3 0t3 0t3 0t3 0t3 0M-6 4q1.5-4 3 0t3 0t3 0t3 0' stroke='$faint'/>";
inline constexpr char Kelp[] = "<path d='M-8 1q4-3 8-1t8-1M-4-1l2-4M0 0l3 4M3 0l3-4' stroke='$faint'/>";
inline constexpr char FishFarm[] = "<path d='M-8-5h16v10h-16zM-5 0q4-4 10 2v-4q-6 6-10 2z' stroke='$faint'/>";
inline constexpr char LightVessel[] =
    "<path d='M-9-4h18l-3 4h-12z' fill='$red'/><path d='M0-4v-9M-2-12l4 3M2-12l-4 3'/>";
// The line at y = 0 is the waterline, on which the buoy floats at the charted position.
inline constexpr char MooringBuoy[] =
    "<path d='M-5 0v-2q0-3 3-3h4q3 0 3 3v2z' fill='$white'/><circle cy='-7' r='1.8'/><path d='M-7 0h14'/>";

// The dash length of .1 turns the outline into dots. The circle is filled, so it must come before
// the rock or wreck joined to it, and its radius of 7.5 leaves room for the wreck, which is 6 to
// each side.
inline constexpr char DangerCircle[] = "<circle r='7.5' fill='$shoal' stroke-dasharray='.1 2.5' stroke-width='1.3'/>";
inline constexpr char Obstruction[] = "<circle r='4.5' fill='$shoal' stroke-dasharray='.1 2.3' stroke-width='1.3'/>";
// Has no fill and a faint outline, in contrast to Obstruction, because it stands for a depth at or
// beyond the safety contour or for a harmless object.
inline constexpr char DeepObstruction[] =
    "<circle r='4.5' stroke='$faint' stroke-dasharray='.1 2.3' stroke-width='1.3'/>";
inline constexpr char DryingObstruction[] =
    "<circle r='4' fill='$drying' stroke-dasharray='.1 2.3' stroke-width='1.3'/>";
inline constexpr char FoulGround[] = "<path d='M-1-5l-2 10M3-5l-2 10M-4-2h9M-5 2h9' stroke='$faint'/>";
inline constexpr char SunkenRock[] = "<path d='M-4 0h8M0-4v8'/>";
// The cross of a sunken rock, slightly larger, with a dot in each quarter.
inline constexpr char RockAwash[] = "<path d='M-4.5 0h9M0-4.5v9M-2.6-2.6v.1M2.6-2.6v.1M-2.6 2.6v.1M2.6 2.6v.1'/>";
inline constexpr char DryingRock[] = "<path d='M-4 0h8M-2-3.5l4 7M2-3.5l-4 7'/>";
inline constexpr char SunkenWreck[] = "<path d='M-6 0h12M0-4v8M-3.5-2.5v5M3.5-2.5v5'/>";
// The hull is filled with ink and sits on a waterline, unlike SunkenWreck, which consists of
// strokes only.
inline constexpr char VisibleWreck[] = "<path d='M-6 0l-2-6 15 6z' fill='$ink'/><path d='M-9 0h18M0-3l2.5-6'/>";
/// A hazard shallower than the safety contour that lies in otherwise safe water.
inline constexpr char IsolatedDanger[] =
    "<circle r='6.5' fill='$magenta' stroke='none'/><path d='M-3-3l6 6M3-3l-6 6' stroke='$halo' stroke-width='1.7'/>";

}  // namespace EncSymbol

// The flag chooses between paper shapes, which stand on the position, and simplified ones around
// it. The topmark of the same mark must get the same flag, or it will sit at the wrong height.
QString BuoySymbol(const TS57Feature& buoy, bool traditional);
QString BeaconSymbol(const TS57Feature& beacon, bool traditional);
/// For a topmark or a daymark: it sits on top of either of the above.
QString TopmarkSymbol(const TS57Feature& topmark, bool traditional);
QString LightFlareSymbol(const TS57Feature& light);
// Serves both the flare and the sector, so a light has the same colour in either form, apart from
// obscured sectors.
EncColour LightColour(const TS57Feature& light);
// Meant for points: the styling rules give landmarks that are areas or lines no symbol.
QString LandmarkSymbol(const TS57Feature& landmark);
