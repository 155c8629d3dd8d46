#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "core/translate.h"
#include "platform/settings.h"
#include "vector/vmi/vmi_api.h"

/// How the options of a street data set override its landmark layers' visibility and its road layers' colours.
enum class TRoadColorRule {
    /// Sets the colour and leaves the override flag as it was.
    ColourOnly,
    /// Sets the colour and the override flag.
    ColourAndFlag,
    /// Only for a colour other than 0: the colour and the override flag.
    NonZeroColourAndFlag,
};

/// One colour button of a data set's dialog, and the road classes that it colours.
struct TRoadColorButton {
    TText Caption;
    QStringList RoadClasses;
};

/// What sets one data set's options apart from the others.
struct TDataSetKind {
    std::pair<int, int> DataSet;
    QString LandmarkFolder;
    QString RoadFolder;
    /// With their first values.
    std::vector<std::pair<QString, int>> LandmarkClasses;
    /// The captions of the landmark classes in the list, in class order; a class beyond them shows its name.
    std::vector<TText> LandmarkCaptions;
    std::vector<std::pair<QString, int>> RoadColors;
    std::vector<TRoadColorButton> Buttons;
    TRoadColorRule ColorRule = TRoadColorRule::ColourOnly;
};

const TDataSetKind& CanadaDataSet();
const TDataSetKind& NorthAmericaDataSet();
const TDataSetKind& TeleAtlasDataSet();
/// Null for a data set without options.
const TDataSetKind* DataSetKindOf(std::pair<int, int> dataSet);

/// The options of one street data set, as its dialog edits them.
class TGmfDataSetOptions {
public:
    explicit TGmfDataSetOptions(const TDataSetKind& kind);
    ~TGmfDataSetOptions();
    TGmfDataSetOptions(const TGmfDataSetOptions&) = delete;
    TGmfDataSetOptions& operator=(const TGmfDataSetOptions&) = delete;

    /// Reads the stored values over those in memory; the options are saved there when they are destroyed.
    void LoadSettings(const Settings& key);
    void SaveSettings() const;

    /// Whether the layer is drawn, and in which colour.
    void GetLayerVisibility(const QString& layerPath, bool& draw, VmiLayerStyle& style) const;

    const TDataSetKind& Kind() const { return kind_; }
    int LandmarkValue(const QString& landmarkClass) const;
    void SetLandmarkValue(const QString& landmarkClass, int value);
    int RoadColor(const QString& roadClass) const;
    void SetRoadColor(const QString& roadClass, int color);
    std::vector<std::pair<QString, int>>& LandmarkClasses() { return landmarks_; }

    bool OverrideLandmarks = false;
    bool OverrideColors = false;
    bool AutoQuery = true;

private:
    const TDataSetKind& kind_;
    std::vector<std::pair<QString, int>> landmarks_;
    std::vector<std::pair<QString, int>> roads_;
    std::optional<Settings> key_;
};
