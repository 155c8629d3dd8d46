/*
 * Gives each object class its default drawing style from one table, in which classes drawn alike
 * share a row. The first call to StyleOfClass spreads the rows into a map with one entry per
 * class, and later calls only look up. Classes in the range from M_ACCY to C_STAC are answered
 * before the map is asked, and a class found in neither place gets the style with the Unknown
 * symbol. The styles are never changed after they are built, so callers may keep the references
 * they receive.
 */
#include "charts/presentation/class_styles.h"

#include <unordered_map>

#include "charts/presentation/symbols.h"

namespace {

using enum S57Class;
using enum EncLayer;
using enum EncLinePattern;
using Colour = EncColour;
using Text = EncTextStyle;
namespace Symbol = EncSymbol;

// The line constants that name only a colour leave width and pattern to the defaults of
// TEncLineStyle.
constexpr TEncLineStyle Shore{Colour::Coast};
constexpr TEncLineStyle OnLand{Colour::LandLine};
// Shared by depth contours, the edge of unsurveyed areas and the banks of lakes and rivers, so a
// change here shows in all of them.
constexpr TEncLineStyle Bank{Colour::Contour};
// Not confined to the Limits layer: ICEARE uses it on Cover.
constexpr TEncLineStyle GreyLimit{Colour::FaintInk, 1, Dashed};
constexpr TEncLineStyle DangerLine{Colour::Ink, 1, Dotted};
constexpr TEncLineStyle Limit{Colour::Magenta, 1, Dashed};
constexpr TEncLineStyle FaintLimit{Colour::FaintMagenta, 1, Dashed};
// Ticks instead of dashes distinguish RESARE and MIPARE from the areas drawn with Limit; the faint
// variant below does the same for cables, pipelines and ISTZNE.
constexpr TEncLineStyle Restriction{Colour::Magenta, 1, Ticked};
constexpr TEncLineStyle FaintRestriction{Colour::FaintMagenta, 1, Ticked};

// The vector makes this a type that is built at run time, which is why the table is const and not
// constexpr.
struct TRow {
    std::vector<S57Class> Classes;
    TEncClassStyle Style;
};

// Style values follow the member order of TEncClassStyle: layer, fill, line, symbol, name. An
// empty {} skips a fill or line, "" skips a symbol to reach the name, and members left off the end
// keep their defaults. So {Ground, {}, Bank} is a line with no fill, symbol or name. The order of
// rows matters only if a class is listed twice. A class that needs no default drawing still
// belongs in the last row, or it would be shown as unknown. The table must be initialised before
// the first call to StyleOfClass, so do not call that from another file's static initialiser.
const TRow Rows[] = {
    {{DEPARE}, {Ground}},
    {{DRGARE}, {Ground, {}, TEncLineStyle{Colour::Contour, 1, Dashed}}},
    {{UNSARE}, {Ground, Colour::NoData, Bank}},
    {{LNDARE}, {Ground, Colour::Land, {}, Symbol::Islet, Text::Place}},
    {{DEPCNT}, {Ground, {}, Bank}},

    {{BUAARE}, {Cover, Colour::BuiltUp, {}, Symbol::Town, Text::Town}},
    {{AIRARE}, {Cover, Colour::BuiltUp, OnLand, Symbol::Airfield, Text::Note}},
    {{LAKARE, RIVERS, CANALS, DOCARE, LOKBSN}, {Cover, Colour::VeryShallow, Bank}},
    {{LAKSHR, RIVBNK, CANBNK, TIDEWY, RAPIDS, WATFAL}, {Cover, {}, Bank}},
    {{LNDRGN}, {Cover, {}, {}, "", Text::Place}},
    {{SEAARE}, {Cover, {}, {}, "", Text::Water}},
    {{LNDELV}, {Cover, {}, OnLand, Symbol::Peak}},
    {{SLOTOP, SLOGRD, ROADWY, RAILWY, FNCLNE, SQUARE}, {Cover, {}, OnLand}},
    {{VEGATN, TUNNEL, PRDARE}, {Cover, {}, TEncLineStyle{Colour::LandLine, 1, Dashed}}},
    {{ICEARE}, {Cover, Colour::NoData, GreyLimit}},
    {{SBDARE, SPRING}, {Cover}},

    {{COALNE}, {Works, {}, Shore}},
    {{SLCONS, PONTON, FLODOC, HULKES, DRYDOC, CAUSWY, DAMCON, GATCON, GRIDRN, PYLONS, BRIDGE},
     {Works, Colour::Structure, Shore, Symbol::Dolphin}},
    {{BUISGL, FORSTC}, {Works, Colour::Building, OnLand, Symbol::Building}},
    {{DYKCON, RUNWAY}, {Works, Colour::Building, OnLand}},
    {{SILTNK}, {Works, Colour::Building, OnLand, Symbol::Tank}},
    {{LNDMRK}, {Works, Colour::Building, OnLand, "", Text::Note}},
    {{CRANES}, {Works, Colour::Building, OnLand, Symbol::Crane}},
    {{CTRPNT}, {Works, {}, {}, Symbol::ControlPoint}},
    {{PILPNT, DISMAR}, {Works, {}, {}, Symbol::Pile}},
    {{MORFAC}, {Works, Colour::Structure, Shore, Symbol::Dolphin}},
    {{OFSPLF}, {Works, Colour::Structure, Shore, Symbol::Platform, Text::Note}},
    {{CBLOHD, PIPOHD, CONVYR}, {Works, {}, TEncLineStyle{Colour::Coast, 1, Beaded}}},
    {{CGUSTA, RSCSTA, SISTAT, SISTAW, CHKPNT}, {Works, {}, {}, Symbol::Station}},
    {{BERTHS}, {Works, {}, {}, "", Text::Regulation}},
    {{HRBFAC, SMCFAC}, {Works, {}, {}, Symbol::Marina, Text::Note}},

    {{ACHARE, ACHBRT}, {Limits, {}, Limit, Symbol::Anchor, Text::Regulation}},
    {{RESARE, MIPARE}, {Limits, {}, Restriction, Symbol::Caution}},
    {{CTNARE}, {Limits, {}, FaintLimit, Symbol::Caution}},
    {{PRCARE}, {Limits, {}, Limit, Symbol::Precaution}},
    {{CBLARE}, {Limits, {}, FaintRestriction, Symbol::Cable}},
    {{PIPARE}, {Limits, {}, FaintRestriction, Symbol::Pipeline}},
    {{CBLSUB}, {Limits, {}, TEncLineStyle{Colour::Magenta, 1, Wavy}}},
    {{PIPSOL}, {Limits, {}, TEncLineStyle{Colour::Magenta, 1, Beaded}}},
    {{TSSBND}, {Limits, {}, TEncLineStyle{Colour::FaintMagenta, 2, Dashed}}},
    {{TSELNE}, {Limits, {}, TEncLineStyle{Colour::FaintMagenta, 4}}},
    {{TSEZNE}, {Limits, Colour::FaintMagenta}},
    {{TSSLPT, RCTLPT}, {Limits, {}, {}, Symbol::TrafficArrow}},
    {{DWRTPT, TWRTPT}, {Limits, {}, Limit, Symbol::TrafficArrow}},
    {{TSSRON}, {Limits, {}, {}, Symbol::Roundabout}},
    {{TSSCRS}, {Limits, {}, {}, Symbol::Precaution}},
    {{ISTZNE}, {Limits, {}, FaintRestriction}},
    {{FERYRT, DWRTCL, RCRTCL, RADLNE, RADRNG, SUBTLN, SPLARE, CTSARE, OSPARE, ICNARE}, {Limits, {}, FaintLimit}},
    {{FAIRWY, NAVLNE, SWPARE, LOGPON, OILBAR, SNDWAV, FSHGRD}, {Limits, {}, GreyLimit}},
    {{DMPGRD}, {Limits, {}, GreyLimit, Symbol::Caution}},
    {{RECTRC}, {Limits, {}, TEncLineStyle{Colour::Ink}}},
    {{CONZNE, COSARE, CUSZNE, EXEZNE, FSHZNE, FRPARE, HRBARE, TESARE, STSLNE},
     {Limits, {}, TEncLineStyle{Colour::Contour, 1, Dashed}}},
    {{MARCUL, FSHFAC}, {Limits, {}, GreyLimit, Symbol::FishFarm}},
    {{WATTUR}, {Limits, {}, GreyLimit, Symbol::Overfalls}},
    {{WEDKLP}, {Limits, {}, {}, Symbol::Kelp}},
    {{CURENT, TS_FEB}, {Limits, {}, {}, Symbol::Current}},
    {{PILBOP}, {Limits, {}, Limit, Symbol::PilotBoarding}},
    {{RDOCAL}, {Limits, {}, Limit, Symbol::CallingPoint}},
    {{LOCMAG}, {Limits, {}, FaintLimit, Symbol::Caution}},

    {{OBSTRN, WRECKS, UWTROC}, {Hazards, {}, DangerLine}},
    {{RDOSTA, RADSTA}, {Hazards, {}, {}, Symbol::RadioStation}},
    {{RTPBCN}, {Hazards, {}, {}, Symbol::RadarBeacon}},
    {{FOGSIG}, {Hazards, {}, {}, Symbol::FogSignal}},
    {{LIGHTS}, {Hazards}},
    {{BOYCAR, BOYINB, BOYISD, BOYLAT, BOYSAW, BOYSPP, BCNCAR, BCNISD, BCNLAT, BCNSAW, BCNSPP}, {Aids}},
    {{LITFLT, LITVES}, {Aids, {}, {}, Symbol::LightVessel, Text::Note}},
    {{TOPMAR, DAYMAR}, {Topmarks}},
    {{RADRFL}, {Topmarks, {}, {}, Symbol::RadarReflector}},

    // Drawn by the renderer itself, or found only by a query.
    {{SOUNDG, ADMARE, MAGVAR, RETRFL, TS_PRH, TS_PNH, TS_PAD, TS_TIS, T_HMON, T_NHMN, T_TIMS}, {}},
};

}  // namespace

// Always returns a reference to a static object, never to a temporary, whichever of the three
// cases applies.
const TEncClassStyle& StyleOfClass(S57Class objectClass) {
    // Built once, on the first call, even if several threads make it together; rows are not read
    // again afterwards.
    static const auto styles = [] {
        std::unordered_map<S57Class, TEncClassStyle> byClass;
        for (const TRow& row : Rows) {
            // emplace does not overwrite, so for a class in two rows the earlier row holds and the
            // later one is ignored without notice.
            for (const S57Class each : row.Classes) byClass.emplace(each, row.Style);
        }
        return byClass;
    }();
    // All defaults: no fill, line, symbol or name, hence nothing to draw even though its layer is
    // Works.
    static const TEncClassStyle unseen;
    static const TEncClassStyle unknown{Limits, {}, Limit, Symbol::Unknown};
    // Relies on the enumerators from M_ACCY to C_STAC, both included, standing together in
    // S57Class. A row for a class in that range would have no effect, because this test comes
    // before the lookup.
    if (objectClass >= M_ACCY && objectClass <= C_STAC) return unseen;
    const auto found = styles.find(objectClass);
    return found != styles.end() ? found->second : unknown;
}
