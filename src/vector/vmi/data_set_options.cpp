#include "vector/vmi/data_set_options.h"

#include <algorithm>

namespace {

std::vector<std::pair<QString, int>> AllShown(const QStringList& classes) {
    std::vector<std::pair<QString, int>> values;
    for (const QString& name : classes) values.emplace_back(name, 1);
    return values;
}

int* Find(std::vector<std::pair<QString, int>>& values, const QString& name) {
    const auto found = std::ranges::find(values, name, &std::pair<QString, int>::first);
    return found == values.end() ? nullptr : &found->second;
}

}  // namespace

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
        {{"F0300260|Highways", {"Highways"}},
         {"F0300270|Secondary Roads", {"Secondary Roads"}},
         {"F0300280|Streets", {"Streets"}}},
        TRoadColorRule::ColourOnly,
    };
    return kind;
}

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
        {{"Limited Access Highways", {"Limited Access Highway Ramps", "Limited Access Highways"}},
         {"F0300260|Highways", {"Major Highways"}},
         {"F0300270|Secondary Roads", {"Secondary Roads"}},
         {"F0300280|Streets", {"Local Roads", "Other Roads"}}},
        TRoadColorRule::ColourAndFlag,
    };
    return kind;
}

const TDataSetKind& TeleAtlasDataSet() {
    static const TDataSetKind kind = [] {
        const QStringList classes{"Airline Access",      "Airport",
                                  "City Centre",         "Ferry Terminal",
                                  "Government Office",   "Hospital&Polyclinic",
                                  "Hotel or Motel",      "Open Parking Area",
                                  "Parking Garage",      "Petrol Station",
                                  "Post Office",         "Railway Station",
                                  "Rent a Car Facility", "Rent-a-Car Parking",
                                  "Rest Area",           "Restaurant",
                                  "Shopping Centre",     "Stadium"};
        TDataSetKind k{{1, 1000},
                       "\\TeleAtlas\\Points\\",
                       "\\TeleAtlas\\Roads\\",
                       AllShown(classes),
                       {},
                       {},
                       {},
                       TRoadColorRule::NonZeroColourAndFlag};
        for (int i = 0; i < classes.size(); ++i)
            k.LandmarkCaptionKeys << "F0401" + QString("%1").arg(i, 2, 10, QChar('0')) + "0";
        for (int level = 0; level < 10; ++level) {
            const QString name = QString("Level %1").arg(level);
            k.RoadColors.emplace_back(name, 0);
            k.Buttons.push_back({"F04012" + QString::number(level) + "0|" + name, {name}});
        }
        return k;
    }();
    return kind;
}

const TDataSetKind* DataSetKindOf(std::pair<int, int> dataSet) {
    for (const TDataSetKind* kind : {&CanadaDataSet(), &NorthAmericaDataSet(), &TeleAtlasDataSet()}) {
        if (kind->DataSet == dataSet) return kind;
    }
    return nullptr;
}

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
    key_ = key;
    OverrideLandmarks = key.Sub("Override").ReadBool("Landmarks", OverrideLandmarks);
    OverrideColors = key.Sub("Override").ReadBool("Colors", OverrideColors);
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
    const int* value = Find(const_cast<std::vector<std::pair<QString, int>>&>(landmarks_), landmarkClass);
    return value ? *value : 0;
}

void TGmfDataSetOptions::SetLandmarkValue(const QString& landmarkClass, int value) {
    if (int* known = Find(landmarks_, landmarkClass)) *known = value;
}

int TGmfDataSetOptions::RoadColor(const QString& roadClass) const {
    const int* color = Find(const_cast<std::vector<std::pair<QString, int>>&>(roads_), roadClass);
    return color ? *color : 0;
}

void TGmfDataSetOptions::SetRoadColor(const QString& roadClass, int color) {
    if (int* known = Find(roads_, roadClass)) *known = color;
}

void TGmfDataSetOptions::GetLayerVisibility(const QString& layerPath, bool& draw, VmiLayerStyle& style) const {
    const int split = layerPath.lastIndexOf('\\') + 1;
    const QString folder = layerPath.left(split);
    const QString last = layerPath.mid(split);
    if (OverrideLandmarks && folder.compare(kind_.LandmarkFolder, Qt::CaseInsensitive) == 0) {
        const auto found = std::ranges::find(landmarks_, last, &std::pair<QString, int>::first);
        if (found != landmarks_.end()) draw = found->second != 0;
    }
    if (!OverrideColors || folder.compare(kind_.RoadFolder, Qt::CaseInsensitive) != 0) return;
    const auto found = std::ranges::find(roads_, last, &std::pair<QString, int>::first);
    if (found == roads_.end()) return;
    switch (kind_.ColorRule) {
        case TRoadColorRule::ColourOnly: style.Color = found->second; break;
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
