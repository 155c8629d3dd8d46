/*
 * Holds the fixed descriptions of three street data sets and the user's options for one of them. A
 * description names the landmark and road folders, the classes with their first values, the colour
 * buttons and the rule for applying a colour. An options object copies the first values, reads
 * stored ones over them and saves them when it is destroyed. GetLayerVisibility then matches a
 * layer path against the folders and classes to change its visibility or colour.
 */
#include "vector/vmi/data_set_options.h"

#include <algorithm>

namespace {

std::vector<std::pair<QString, int>> AllShown(const QStringList& classes) {
    std::vector<std::pair<QString, int>> values;
    for (const QString& name : classes) values.emplace_back(name, 1);
    return values;
}

// Matches the name exactly, including case, and gives null when it is absent. The pointer leads
// into the vector, so it holds only until the vector is resized.
int* Find(std::vector<std::pair<QString, int>>& values, const QString& name) {
    const auto found = std::ranges::find(values, name, &std::pair<QString, int>::first);
    return found == values.end() ? nullptr : &found->second;
}

}  // namespace

// Built on the first call and kept until the program ends, so the reference may be stored, as
// TGmfDataSetOptions does. In the landmark table 1 means drawn and 0 hidden; Government, Library
// and Recreation start hidden.
const TDataSetKind& CanadaDataSet() {
    static const TDataSetKind kind{
        {2, 1},
        "\\Canada\\Landmarks\\",
        "\\Canada\\Roads\\",
        {{"Airport", 1},
         {"Bus Station", 1},
         {"Church", 1},
         {"Fire Station", 1},
         {"Government", 0},
         {"Hospital", 1},
         {"Library", 0},
         {"Police Station", 1},
         {"Post Office", 1},
         {"Recreation", 0},
         {"School", 1},
         {"Subway,LRT Station", 1},
         {"Train Station", 1}},
        {},
        {{"Highways", 170}, {"Secondary Roads", 255}, {"Streets", 8421504}},
        {{TText{"F0300260", "Highways"}, {"Highways"}},
         {TText{"F0300270", "Secondary Roads"}, {"Secondary Roads"}},
         {TText{"F0300280", "Streets"}, {"Streets"}}},
        TRoadColorRule::ColourOnly,
    };
    return kind;
}

// There are fewer buttons than road classes: ramps share a button with their highways, and
// "Streets" covers both Local Roads and Other Roads, which start with different colours.
const TDataSetKind& NorthAmericaDataSet() {
    static const TDataSetKind kind{
        {2, 3},
        "\\USA\\Landmark\\",
        "\\USA\\Roads\\",
        AllShown({"Airport", "Airport Runways", "Cemetery", "Educational Institution", "Golf Course",
                  "Government Center", "Military Installation", "Other"}),
        {},
        {{"Limited Access Highway Ramps", 255},
         {"Limited Access Highways", 255},
         {"Major Highways", 170},
         {"Secondary Roads", 8421504},
         {"Local Roads", 12632256},
         {"Other Roads", 11579568}},
        {{TText{"Gmf.LimitedAccessHighways", "Limited Access Highways"},
          {"Limited Access Highway Ramps", "Limited Access Highways"}},
         {TText{"F0300260", "Highways"}, {"Major Highways"}},
         {TText{"F0300270", "Secondary Roads"}, {"Secondary Roads"}},
         {TText{"F0300280", "Streets"}, {"Local Roads", "Other Roads"}}},
        TRoadColorRule::ColourAndFlag,
    };
    return kind;
}

const TDataSetKind& TeleAtlasDataSet() {
    // The class names are the English captions.
    static const TText landmarks[] = {
        TText{"F0401000", "Airline Access"},      TText{"F0401010", "Airport"},
        TText{"F0401020", "City Centre"},         TText{"F0401030", "Ferry Terminal"},
        TText{"F0401040", "Government Office"},   TText{"F0401050", "Hospital&&Polyclinic"},
        TText{"F0401060", "Hotel or Motel"},      TText{"F0401070", "Open Parking Area"},
        TText{"F0401080", "Parking Garage"},      TText{"F0401090", "Petrol Station"},
        TText{"F0401100", "Post Office"},         TText{"F0401110", "Railway Station"},
        TText{"F0401120", "Rent a Car Facility"}, TText{"F0401130", "Rent-a-Car Parking"},
        TText{"F0401140", "Rest Area"},           TText{"F0401150", "Restaurant"},
        TText{"F0401160", "Shopping Centre"},     TText{"F0401170", "Stadium"},
    };
    static const TText levels[] = {
        TText{"F0401200", "Level 0"}, TText{"F0401210", "Level 1"}, TText{"F0401220", "Level 2"},
        TText{"F0401230", "Level 3"}, TText{"F0401240", "Level 4"}, TText{"F0401250", "Level 5"},
        TText{"F0401260", "Level 6"}, TText{"F0401270", "Level 7"}, TText{"F0401280", "Level 8"},
        TText{"F0401290", "Level 9"},
    };
    // Classes and captions are filled in the same loop because they are matched by position.
    static const TDataSetKind kind = [] {
        TDataSetKind k{{1, 1000},
                       "\\TeleAtlas\\Points\\",
                       "\\TeleAtlas\\Roads\\",
                       {},
                       {},
                       {},
                       {},
                       TRoadColorRule::NonZeroColourAndFlag};
        for (const TText& caption : landmarks) {
            // A doubled ampersand in a caption stands for one visible ampersand, and the class
            // name has just one: "Hospital&&Polyclinic" becomes "Hospital&Polyclinic".
            k.LandmarkClasses.emplace_back(QString(caption.English).replace("&&", "&"), 1);
            k.LandmarkCaptions.push_back(caption);
        }
        for (const TText& level : levels) {
            // A colour of 0 means not chosen under this data set's rule, so the roads keep their
            // own style until the user picks a colour.
            k.RoadColors.emplace_back(level.English, 0);
            k.Buttons.push_back({level, {level.English}});
        }
        return k;
    }();
    return kind;
}

// Both numbers must match: {2, 1} gives the Canada set and {2, 3} the North America one, while {2,
// 2} gives null.
const TDataSetKind* DataSetKindOf(std::pair<int, int> dataSet) {
    for (const TDataSetKind* kind : {&CanadaDataSet(), &NorthAmericaDataSet(), &TeleAtlasDataSet()}) {
        if (kind->DataSet == dataSet) return kind;
    }
    return nullptr;
}

// The class tables are copied, so edits never reach the shared description. The description itself
// is only referenced and must outlive this object.
TGmfDataSetOptions::TGmfDataSetOptions(const TDataSetKind& kind)
    : kind_(kind), landmarks_(kind.LandmarkClasses), roads_(kind.RoadColors) {}

TGmfDataSetOptions::~TGmfDataSetOptions() {
    try {
        SaveSettings();
    } catch (const std::exception&) {
        // Settings are written in memory; there is nothing here that can fail for the user.
    }
}

void TGmfDataSetOptions::LoadSettings(const Settings& key) {
    // Remembering the key is what enables saving; an object that never loaded settings writes
    // nothing, even when destroyed.
    key_ = key;
    OverrideLandmarks = key.Sub("Override").ReadBool("Landmarks", OverrideLandmarks);
    OverrideColors = key.Sub("Override").ReadBool("Colors", OverrideColors);
    // A missing entry turns this one on, whereas the other reads fall back to the value already in
    // memory.
    AutoQuery = key.Sub("Options").ReadBool("AutoQuery", true);
    for (auto& [name, value] : landmarks_) value = key.Sub("Landmarks").ReadInt(name, value);
    for (auto& [name, color] : roads_) color = key.Sub("Colors").ReadInt(name, color);
}

void TGmfDataSetOptions::SaveSettings() const {
    if (!key_) return;
    key_->Sub("Override").WriteBool("Landmarks", OverrideLandmarks);
    key_->Sub("Override").WriteBool("Colors", OverrideColors);
    key_->Sub("Options").WriteBool("AutoQuery", AutoQuery);
    for (const auto& [name, value] : landmarks_) key_->Sub("Landmarks").WriteInt(name, value);
    for (const auto& [name, color] : roads_) key_->Sub("Colors").WriteInt(name, color);
}

int TGmfDataSetOptions::LandmarkValue(const QString& landmarkClass) const {
    // Find needs a mutable vector; the cast is only for that, as the value is just read.
    const int* value = Find(const_cast<std::vector<std::pair<QString, int>>&>(landmarks_), landmarkClass);
    // An unknown class gives 0, the same as a hidden one.
    return value ? *value : 0;
}

void TGmfDataSetOptions::SetLandmarkValue(const QString& landmarkClass, int value) {
    // Unknown names are ignored rather than added, so the set of classes stays that of the
    // description and so do the entries that SaveSettings writes.
    if (int* known = Find(landmarks_, landmarkClass)) *known = value;
}

int TGmfDataSetOptions::RoadColor(const QString& roadClass) const {
    const int* color = Find(const_cast<std::vector<std::pair<QString, int>>&>(roads_), roadClass);
    return color ? *color : 0;
}

void TGmfDataSetOptions::SetRoadColor(const QString& roadClass, int color) {
    if (int* known = Find(roads_, roadClass)) *known = color;
}

// Changes its arguments only where an override applies, so the caller must pass in the layer's
// present state. The path is cut after the last backslash: "\Canada\Roads\Streets" gives the
// folder "\Canada\Roads\" and the class "Streets". A path without a backslash has an empty folder
// and matches neither.
void TGmfDataSetOptions::GetLayerVisibility(const QString& layerPath, bool& draw, VmiLayerStyle& style) const {
    const int split = layerPath.lastIndexOf('\\') + 1;
    const QString folder = layerPath.left(split);
    const QString last = layerPath.mid(split);
    if (OverrideLandmarks && folder.compare(kind_.LandmarkFolder, Qt::CaseInsensitive) == 0) {
        const auto found = std::ranges::find(landmarks_, last, &std::pair<QString, int>::first);
        // Works both ways: it can also switch on a layer that the caller had switched off. The
        // folder is compared without regard to case, but the class name must match exactly.
        if (found != landmarks_.end()) draw = found->second != 0;
    }
    if (!OverrideColors || folder.compare(kind_.RoadFolder, Qt::CaseInsensitive) != 0) return;
    const auto found = std::ranges::find(roads_, last, &std::pair<QString, int>::first);
    if (found == roads_.end()) return;
    switch (kind_.ColorRule) {
        case TRoadColorRule::ColourOnly: style.Color = found->second; break;
        // Here 0 is applied like any other colour, unlike in the next rule.
        case TRoadColorRule::ColourAndFlag:
            style.Color = found->second;
            style.OverrideColor = -1;
            break;
        case TRoadColorRule::NonZeroColourAndFlag:
            if (found->second == 0) break;
            style.Color = found->second;
            style.OverrideColor = -1;
            break;
    }
}
