/*
 * Turns one chart feature and the display settings into the style it is drawn with, and finds the
 * edges that form the safety contour. StyleFeature runs a short-lived TFeatureStyler, which first
 * copies the general style of the feature's class and then lets the rule for that class overwrite
 * parts of it. That order matters, because a rule may test or keep what the class style has set.
 * Depth shading and FindSafetyContour both take an area's depth from LeastDepth, so they measure
 * it against the safety contour in the same way.
 */
#include "charts/presentation/feature_style.h"

#include "charts/presentation/chart_texts.h"
#include "charts/presentation/class_styles.h"
#include "charts/presentation/symbols.h"
#include "platform/format.h"
#include "platform/numbers.h"

using enum S57Attr;
using enum S57Class;

namespace {

// These are the numbers compared with WATLEV, counted up from 1 to Awash at 5, so the order must
// stay as it is.
enum WaterLevel { PartlySubmerged = 1, AlwaysDry, Submerged, CoversAndUncovers, Awash };

/// An area without a depth counts as the shallowest water.
double LeastDepth(const TS57Feature& area) {
    return area.Number(DRVAL1).value_or(0);
}

// With a safety contour of 30 and a shallow contour of 2, an area from 10 m is VeryShallow in two
// shades and MediumShallow in four. If the deepest contour of the cell is 20, an area from 20 m is
// MediumShallow even in two shades, while one from 10 m stays VeryShallow.
EncColour DepthShade(const TEncCell& cell, const TS57Feature& area, const TEncDisplaySettings& settings) {
    const double depth = LeastDepth(area);
    // Both ends of the range must be dry: -2 to 0 is Drying, while -2 to 5 goes on to the water
    // shades. A missing DRVAL2 counts as 0.
    if (depth < 0 && area.Number(DRVAL2).value_or(0) <= 0) return EncColour::Drying;
    if (depth < settings.SafetyContour) {
        // A cell without so deep a contour has no water known to be safe. Its open water is still told from its shoals.
        const bool openWater =
            depth > 0 && depth >= cell.DeepestContour && cell.DeepestContour < settings.SafetyContour;
        if (openWater) return EncColour::MediumShallow;
        return settings.TwoShades || depth < settings.ShallowContour ? EncColour::VeryShallow
                                                                     : EncColour::MediumShallow;
    }
    // MediumDeep needs a deep contour beyond the safety contour. With both at 30, every depth that
    // gets here is Deep.
    return settings.TwoShades || depth >= settings.DeepContour ? EncColour::Deep : EncColour::MediumDeep;
}

/// Starts from the style of the feature's class and applies the rules that look at its attributes.
class TFeatureStyler {
public:
    TFeatureStyler(const TEncCell& cell, const TEncFeature& feature, const TEncDisplaySettings& settings)
        : cell_(cell), feature_(feature), settings_(settings) {}

    TEncFeatureStyle Style() {
        ApplyClassStyle();
        ApplyRules();
        // Moves the result out, so a styler serves for one call.
        return std::move(style_);
    }

private:
    bool IsPoint() const { return feature_.Primitive == S57Primitive::Point; }
    bool IsArea() const { return feature_.Primitive == S57Primitive::Area; }

    // With nothing to show, the label set earlier stays. A class name therefore survives when a
    // rule has no text of its own, and is replaced when it has one.
    void SetLabel(bool shown, const QString& text, EncTextStyle textStyle) {
        if (shown && !text.isEmpty()) style_.Label = {text, textStyle};
    }

    void ApplyClassStyle() {
        const TEncClassStyle& base = StyleOfClass(feature_.ObjectClass);
        style_.Layer = base.Layer;
        style_.MinimumScale = feature_.Number(SCAMIN).value_or(0);
        // The class style is trimmed to what the primitive can show: a fill for areas, a line for
        // all but points. A line feature gets no symbol here, and an area gets one only in the
        // Limits layer.
        if (IsArea()) style_.Fill = base.Fill;
        style_.TranslucentFill = base.Layer == EncLayer::Limits;
        if (!IsPoint()) style_.Line = base.Line;
        if (IsPoint() || (IsArea() && base.Layer == EncLayer::Limits)) style_.Symbol = base.Symbol;
        if (base.Name) {
            // Relies on the order of EncTextStyle: Place, Town and Water come last and follow the
            // area label switch, while the styles before them follow TextOther.
            const bool namesArea = *base.Name >= EncTextStyle::Place;
            SetLabel(namesArea ? settings_.AreaLabels : settings_.TextOther, FeatureName(feature_), *base.Name);
        }
    }

    void ApplyRules() {
        // A class that is not listed keeps its class style unchanged.
        switch (feature_.ObjectClass) {
            case DEPARE:
            case DRGARE: return StyleDepthArea();
            case DEPCNT: return StyleContour();
            case LNDARE: return StyleLand();
            case SLCONS: return StyleShoreConstruction();
            case BOYCAR:
            case BOYINB:
            case BOYISD:
            case BOYLAT:
            case BOYSAW:
            case BOYSPP: return StyleMark(BuoySymbol(feature_, settings_.Traditional));
            case BCNCAR:
            case BCNISD:
            case BCNLAT:
            case BCNSAW:
            case BCNSPP: return StyleMark(BeaconSymbol(feature_, settings_.Traditional));
            case TOPMAR:
            case DAYMAR: style_.Symbol = TopmarkSymbol(feature_, settings_.Traditional); return;
            case LIGHTS: return StyleLight();
            // Clears the symbol for areas and lines, whatever the class style gave them.
            case LNDMRK: style_.Symbol = IsPoint() ? LandmarkSymbol(feature_) : QString(); return;
            case MORFAC: return StyleMooring();
            case OBSTRN:
            case UWTROC:
            case WRECKS: return StyleHazard();
            case RESARE: return StyleRestriction();
            case TSSLPT:
            case RCTLPT:
            case DWRTPT:
            case TWRTPT:
            case RDOCAL:
            case CURENT:
            case TS_FEB: return StyleDirection();
            case NAVLNE:
            case RECTRC: return LabelBearing();
            case BRIDGE:
            case CBLOHD:
            case PIPOHD:
            case CONVYR:
                return SetLabel(settings_.TextImportant, ClearanceText(feature_, settings_.DepthUnits),
                                EncTextStyle::Aid);
            case SBDARE: return SetLabel(settings_.TextOther, SeabedText(feature_), EncTextStyle::Note);
            case LNDELV: return LabelPeak();
            default: return;
        }
    }

    void LabelPeak() {
        if (const auto metres = feature_.Number(ELEVAT); metres && IsPoint()) {
            SetLabel(settings_.TextOther, HeightText(*metres, settings_.DepthUnits), EncTextStyle::Note);
        }
    }

    void LabelBearing() {
        if (const auto bearing = feature_.Number(ORIENT)) {
            // Padded to three digits, so a bearing of 45 reads 045°.
            SetLabel(settings_.TextImportant, FormatInvariant("%.3d°", Round(*bearing)), EncTextStyle::Aid);
        }
    }

    void StyleDepthArea() {
        if (!IsArea()) return;
        style_.Fill = DepthShade(cell_, feature_, settings_);
        // Lifts the limit taken from SCAMIN, so that the water colour stays when the chart is
        // zoomed out.
        style_.MinimumScale = 0;
        if (const auto depth = feature_.Number(DRVAL1); depth && feature_.ObjectClass == DRGARE) {
            SetLabel(settings_.TextImportant, VerticalText(*depth, settings_.DepthUnits), EncTextStyle::Note);
        }
    }

    void StyleContour() {
        // A contour of zero, negative or unknown depth gets no depth label.
        if (const double depth = feature_.Number(VALDCO).value_or(0); depth > 0) {
            SetLabel(settings_.TextOther, ContourText(depth, settings_.DepthUnits), EncTextStyle::Contour);
        }
    }

    void StyleLand() {
        if (IsArea()) style_.MinimumScale = 0;
        // Replaces the whole line style, so the width is again 1 and the pattern solid.
        if (feature_.Primitive == S57Primitive::Line) style_.Line = {EncColour::Coast};
    }

    void StyleShoreConstruction() {
        constexpr int Ruined = 2;
        // Works that are under water at least part of the time, or are ruined, lose their fill and
        // get a dashed outline. The others keep the class style.
        if (!feature_.HasAny(WATLEV, {Submerged, CoversAndUncovers}) && feature_.Choice(CONDTN) != Ruined) return;
        style_.Fill.reset();
        if (style_.Line) style_.Line->Pattern = EncLinePattern::Dashed;
    }

    void StyleMooring() {
        constexpr int Bollard = 3;
        constexpr int Post = 5;
        constexpr int Buoy = 7;
        if (!IsPoint()) return;
        if (feature_.HasAny(CATMOR, {Bollard, Post})) style_.Symbol = EncSymbol::Pile;
        // Tested last, so a feature that lists both 5 and 7 ends up as a mooring buoy.
        if (feature_.HasAny(CATMOR, {Buoy})) style_.Symbol = EncSymbol::MooringBuoy;
    }

    void StyleMark(const QString& symbol) {
        style_.Symbol = symbol;
        SetLabel(settings_.TextImportant, MarkDesignation(feature_), EncTextStyle::Aid);
    }

    void StyleLight() {
        constexpr int Obscured = 7;
        // With lights switched off, the feature keeps what its class style gave it.
        if (!settings_.Lights) return;
        const auto from = feature_.Number(SECTR1);
        const auto to = feature_.Number(SECTR2);
        // Both limits must be present and must not close a full circle. From 0 to 360 leaves a
        // remainder of 0 and gets the flare; from 350 to 10 leaves -340 and is a sector across
        // north.
        if (from && to && std::fmod(*to - *from, 360) != 0) {
            const bool obscured = feature_.HasAny(LITVIS, {Obscured});
            style_.Sector = {*from, *to, obscured ? EncColour::NoData : LightColour(feature_)};
            style_.Symbol = EncSymbol::Pile;
            // An obscured sector is drawn in the NoData colour and gets no light characteristic.
            if (obscured) return;
        } else {
            style_.Symbol = LightFlareSymbol(feature_);
        }
        SetLabel(settings_.TextImportant, LightCharacteristic(feature_, settings_.DepthUnits), EncTextStyle::Aid);
    }

    void StyleRestriction() {
        const std::initializer_list<int> Entry{7, 8, 14};
        const std::initializer_list<int> Anchoring{1, 2};
        const std::initializer_list<int> Fishing{3, 4, 5, 6};
        // The order is a ranking: an area that lists both 1 and 7 shows NoEntry, not the crossed
        // anchor. With none of these values the class symbol stays.
        if (feature_.HasAny(RESTRN, Entry)) {
            style_.Symbol = EncSymbol::NoEntry;
        } else if (feature_.HasAny(RESTRN, Anchoring)) {
            // The stroke comes second because later SVG elements are painted over earlier ones.
            style_.Symbol = QString(EncSymbol::Anchor) + EncSymbol::Forbidden;
        } else if (feature_.HasAny(RESTRN, Fishing)) {
            style_.Symbol = QString(EncSymbol::Fish) + EncSymbol::Forbidden;
        }
    }

    void StyleDirection() {
        constexpr int TwoWay = 4;
        style_.SymbolBearing = feature_.Number(ORIENT);
        if (style_.Symbol.isEmpty()) return;
        // An arrow without a bearing would point north by accident, so a point shows a caution
        // sign instead and an area shows nothing.
        if (!style_.SymbolBearing) {
            // RDOCAL is left out of the next case and keeps its class symbol even with two-way
            // traffic.
            style_.Symbol = IsPoint() ? EncSymbol::Caution : "";
        } else if (feature_.Choice(TRAFIC) == TwoWay && feature_.ObjectClass != RDOCAL) {
            style_.Symbol = EncSymbol::TwoWayArrow;
        }
    }

    bool IsHarmless() const {
        constexpr int NonDangerousWreck = 1;
        constexpr int FoulGround = 7;
        return feature_.Choice(CATWRK) == NonDangerousWreck || feature_.Choice(CATOBS) == FoulGround;
    }

    /// A hazard of unknown depth is taken to be shallow.
    bool IsIsolatedDanger(std::optional<double> depth) const {
        // Without a point there is no place to look up the surrounding depth, and a hazard that
        // stands above the water does not count as isolated.
        if (feature_.Points.empty() || feature_.HasAny(WATLEV, {PartlySubmerged, AlwaysDry})) return false;
        // A known depth decides alone, and IsHarmless is asked only when there is none. With a
        // safety contour of 30, a wreck at 12 m goes on to the next test and one at 30 m does not.
        if (depth ? *depth >= settings_.SafetyContour : IsHarmless()) return false;
        // Only the first point is looked up. The hazard is isolated if even the shallowest water
        // there reaches the safety contour; where no depth is found, it is not.
        const auto around = cell_.DepthAt(feature_.Points.front());
        return around && around->Shallowest >= settings_.SafetyContour;
    }

    QString HazardSymbol(std::optional<double> depth) const {
        const bool shows = feature_.HasAny(WATLEV, {PartlySubmerged, AlwaysDry, CoversAndUncovers});
        const bool dangerous = depth ? *depth < settings_.SafetyContour : !IsHarmless();
        const QString circle = dangerous ? EncSymbol::DangerCircle : "";
        // The circle comes first because it is filled and would otherwise cover the wreck.
        if (feature_.ObjectClass == WRECKS) return shows ? EncSymbol::VisibleWreck : circle + EncSymbol::SunkenWreck;
        if (feature_.ObjectClass == UWTROC) {
            if (feature_.Choice(WATLEV) == Awash) return EncSymbol::RockAwash;
            // A sunken rock gets the danger circle only when its depth is known, unlike a wreck,
            // which also gets it for an unknown depth unless it is harmless.
            return shows ? EncSymbol::DryingRock : (depth ? circle : "") + EncSymbol::SunkenRock;
        }
        // Comes before the test for visible hazards, so foul ground keeps its own symbol at every
        // water level.
        if (IsHarmless()) return EncSymbol::FoulGround;
        if (shows) return EncSymbol::DryingObstruction;
        return dangerous ? EncSymbol::Obstruction : EncSymbol::DeepObstruction;
    }

    void StyleHazard() {
        const auto depth = feature_.Number(VALSOU);
        // An isolated danger moves up to the Aids layer and loses its scale limit, so it is
        // neither covered by lower layers nor dropped when zoomed out.
        if (IsIsolatedDanger(depth)) {
            style_.Symbol = EncSymbol::IsolatedDanger;
            style_.Layer = EncLayer::Aids;
            style_.MinimumScale = 0;
        } else if (IsPoint() || (IsArea() && feature_.ObjectClass == WRECKS)) {
            style_.Symbol = HazardSymbol(depth);
        }
        // The first match wins, so the water level outranks the depth. An area that matches none,
        // such as one at 30 m with a safety contour of 30, keeps the fill of its class.
        if (IsArea() && feature_.HasAny(WATLEV, {PartlySubmerged, AlwaysDry})) {
            style_.Fill = EncColour::Structure;
        } else if (IsArea() && feature_.Choice(WATLEV) == CoversAndUncovers) {
            style_.Fill = EncColour::Drying;
        } else if (IsArea() && (depth ? *depth < settings_.SafetyContour : !IsHarmless())) {
            style_.Fill = EncColour::VeryShallow;
        }
        if (depth && feature_.Choice(WATLEV) != Awash) {
            // SafetyDepth affects only the text style here, while SafetyContour decides symbols
            // and fills. At a safety depth of 5, a sounding of 5 is a ShoalSounding and one of 5.1
            // is not.
            SetLabel(settings_.Soundings, SoundingText(*depth, settings_.DepthUnits),
                     *depth <= settings_.SafetyDepth ? EncTextStyle::ShoalSounding : EncTextStyle::Sounding);
        }
    }

    // Held by reference, so all three must outlive the styler.
    const TEncCell& cell_;
    const TEncFeature& feature_;
    const TEncDisplaySettings& settings_;
    TEncFeatureStyle style_;
};

}  // namespace

TEncFeatureStyle StyleFeature(const TEncCell& cell, const TEncFeature& feature, const TEncDisplaySettings& settings) {
    return TFeatureStyler(cell, feature, settings).Style();
}

// Each area marks its edges as touching safe or unsafe ground, and an edge with both marks belongs
// to the contour. For a contour of 10 between areas of 5 to 20 m and 20 to 30 m, the first is
// unsafe by its least depth and the second safe, so their common edge at 20 m is returned.
std::vector<int> FindSafetyContour(const TEncCell& cell, double safetyContour) {
    enum Side : std::uint8_t { Safe = 1, Unsafe = 2 };
    std::vector<std::uint8_t> sides(cell.Edges.size());
    for (const TEncFeature& feature : cell.Features) {
        const bool isWater = IsDepthArea(feature);
        // Land and UNSARE areas count as unsafe ground; other classes that are not depth areas say
        // nothing about depth and are skipped.
        if (!isWater && feature.ObjectClass != LNDARE && feature.ObjectClass != UNSARE) continue;
        const Side side = isWater && LeastDepth(feature) >= safetyContour ? Safe : Unsafe;
        for (const TEncChain& ring : feature.Chains) {
            for (const TEncEdgeUse& use : ring) sides[use.Edge] |= side;
        }
    }
    std::vector<int> edges;
    for (int i = 0; i < std::ssize(sides); ++i) {
        // An edge used from one side only, as at the border of the cell, never has both marks. The
        // result is ascending and free of duplicates.
        if (sides[i] == (Safe | Unsafe)) edges.push_back(i);
    }
    return edges;
}
