/*
 * Loads and saves the chart display settings and the query shading in the program's persistent
 * settings, under two separate roots. Tables pair each stored name with a pointer to its member,
 * so Load and Store walk the same list and cannot disagree about a name. Loading starts from a
 * default-constructed struct and replaces only what is stored and usable.
 * StoreEncColourTableForDisplayMode writes the same ColourTable value as Store, so the later of
 * the two calls decides what the next Load returns.
 */
#include "charts/presentation/enc_settings.h"

#include "core/graphics/display_mode.h"
#include "platform/numbers.h"

namespace {

Settings ChartObjectKey(const QString& section) {
    return Settings("Software\\Corvane\\RirIDI").Sub(section);
}

// Kept under the root that also holds the query shading, not under EncPresentationKey, so Load and
// Store handle it outside the tables.
const TSetting<bool> AreaLabelsSetting{"Land", "Labels", true, ChartObjectKey};

// Stored as the texts ON and OFF. Traditional is absent because it is stored as the number 1 or 0.
constexpr std::pair<const char*, bool TEncDisplaySettings::*> Switches[] = {
    {"Soundings", &TEncDisplaySettings::Soundings},         {"Lights", &TEncDisplaySettings::Lights},
    {"TextImportant", &TEncDisplaySettings::TextImportant}, {"TextOther", &TEncDisplaySettings::TextOther},
    {"TwoShades", &TEncDisplaySettings::TwoShades},
};

constexpr std::pair<const char*, double TEncDisplaySettings::*> Depths[] = {
    {"SafetyDepth", &TEncDisplaySettings::SafetyDepth},
    {"ShallowContour", &TEncDisplaySettings::ShallowContour},
    {"SafetyContour", &TEncDisplaySettings::SafetyContour},
    {"DeepContour", &TEncDisplaySettings::DeepContour},
};

constexpr std::pair<const char*, QColor TEncQueryShading::*> Shades[] = {
    {"Area", &TEncQueryShading::Area}, {"Line", &TEncQueryShading::Line}, {"Point", &TEncQueryShading::Point}};

}  // namespace

Settings EncPresentationKey() {
    return Settings("Software\\Corvane\\S57\\Presentation");
}

Settings EncQueryKey() {
    return ChartObjectKey("Query");
}

TEncDisplaySettings TEncDisplaySettings::Load() {
    const Settings key = EncPresentationKey();
    TEncDisplaySettings settings;
    // Both texts are off on a first start, but once the key exists a missing value counts as on.
    // This must come before the loop, which overwrites it with stored values.
    settings.TextImportant = settings.TextOther = key.Exists();
    // The upper bound relies on Night being the last enumerator. A stored 5 or -1 leaves DayBright
    // in place.
    if (const int table = key.ReadInt("ColourTable"); table >= 0 && table <= static_cast<int>(EncColourTable::Night)) {
        settings.ColourTable = static_cast<EncColourTable>(table);
    }
    for (const auto& [name, member] : Switches) {
        const QString text = key.ReadString(name);
        // Empty text keeps the present value; text other than ON, in whatever case, switches off,
        // even "1".
        if (!text.isEmpty()) settings.*member = text.compare("ON", Qt::CaseInsensitive) == 0;
    }
    for (const auto& [name, member] : Depths) {
        settings.*member = ParseDouble(key.ReadString(name)).value_or(settings.*member);
    }
    settings.Traditional = key.ReadInt("Traditional") == 1;
    settings.AreaLabels = AreaLabelsSetting.Get();
    settings.DepthUnits = GetDepthUnits();
    return settings;
}

void TEncDisplaySettings::Store() const {
    const Settings key = EncPresentationKey();
    key.WriteInt("ColourTable", static_cast<int>(ColourTable));
    for (const auto& [name, member] : Switches) key.WriteString(name, this->*member ? "ON" : "OFF");
    for (const auto& [name, member] : Depths) key.WriteString(name, FloatToText(this->*member));
    key.WriteInt("Traditional", Traditional ? 1 : 0);
    AreaLabelsSetting.Set(AreaLabels);
    SetDepthUnits(DepthUnits);
}

TEncQueryShading TEncQueryShading::Load() {
    TEncQueryShading shading;
    for (const auto& [section, member] : Shades) {
        const Settings key = EncQueryKey().Sub(section);
        QColor& colour = shading.*member;
        // Read before the colour is replaced, because the default opacity is the alpha of the
        // default colour: a line without a stored opacity keeps 190.
        const int opacity = std::clamp(key.ReadInt("Opacity", colour.alpha()), 0, 255);
        colour = key.ReadColor("Color", colour);
        colour.setAlpha(opacity);
    }
    shading.LineWidth = std::max(0, EncQueryKey().Sub("Line").ReadInt("Width", shading.LineWidth));
    shading.PointRadius = std::max(0, EncQueryKey().Sub("Point").ReadInt("Radius", shading.PointRadius));
    return shading;
}

void TEncQueryShading::Store() const {
    for (const auto& [section, member] : Shades) {
        const Settings key = EncQueryKey().Sub(section);
        // Passing through rgb() makes the colour opaque; its alpha goes into Opacity alone.
        key.WriteColor("Color", QColor((this->*member).rgb()));
        key.WriteInt("Opacity", (this->*member).alpha());
    }
    EncQueryKey().Sub("Line").WriteInt("Width", LineWidth);
    EncQueryKey().Sub("Point").WriteInt("Radius", PointRadius);
}

void StoreEncColourTableForDisplayMode() {
    // Stays for each mode but Night and Dusk, so a stored DayWhiteback is replaced by DayBright.
    EncColourTable table = EncColourTable::DayBright;
    if (GetDisplayMode() == DisplayMode::Night) table = EncColourTable::Night;
    if (GetDisplayMode() == DisplayMode::Dusk) table = EncColourTable::Dusk;
    EncPresentationKey().WriteInt("ColourTable", static_cast<int>(table));
}
