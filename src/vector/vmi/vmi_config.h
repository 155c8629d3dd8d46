#pragma once

#include <QFont>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "platform/errors.h"
#include "vector/vmi/vmi_api.h"

/// A layer-info blob is damaged; the text says how.
struct EVmiLayer : ECorvane {
    using ECorvane::ECorvane;
};

/// How the program wants one layer of a GMF map drawn. Colours are 0x00BBGGRR.
struct TVmiLayer {
    QString Name;
    /// An override when 0 or more; a negative one keeps the chosen colour in its low 31 bits.
    int Color = 0;
    bool Display = true;
    bool Overlay = true;
    bool RoadNames = false;
    bool RoadNamesTransparent = false;
    bool RoadNamesRotate = false;
    int RoadNameMinScale = 0;
    int RoadNameMaxScale = 0;
    int RoadNameColor = 0;
    int RoadNameBackColor = 0;
    bool DisplayFrame = false;
    int FrameColor = 0;
    double FrameWeight = 0;
    int FrameScale = 0;
    bool LabelVisible = false;
    int LabelMinScale = 0;
    int LabelColor = 0;
    int LabelBackColor = 0;
    bool LabelTransparent = false;

    bool operator==(const TVmiLayer&) const = default;
};

/// The kept colour of a layer whose override is off, and the other way round.
constexpr int WithoutOverride(int color) {
    return static_cast<int>(static_cast<unsigned>(color) - 0x80000000u);
}

/// Reads a layer-info blob over the defaults. Throws EVmiLayer.
TVmiLayer ReadVmiLayerInfo(QByteArrayView blob);
/// Flags, name, colour, an 80-byte style and the CRC: 96 bytes more than the name.
QByteArray VmiLayerToBlob(const TVmiLayer& layer);
/// The engine's record of the layer; the word at offset 44 is taken from `base`. With `adapt`, colours pass through
/// the display mode.
VmiLayerStyle VmiLayerToStyle(const TVmiLayer& layer, const VmiLayerStyle& base = {}, bool adapt = true);

/// The fonts of a configuration file, as default, road-name and label font.
struct TVmiFonts {
    QFont Area;
    QFont Road;
    QFont Label;
};

/// Reads the records of a ".CVC" file. `layer` is handed each layer blob; `record` every other record it knows.
/// Throws ECorvane "Invalid VMI Configuration File" for a file that is not one, also for one cut short in its header.
void ReadVmiConfigRecords(QByteArrayView file, const std::function<void(QByteArrayView blob)>& layer,
                          const std::function<void(std::uint32_t type, QByteArrayView data)>& record);

/// One ".CVC" file: a whole set of layer settings that applies above a scale.
class TVmiScaleConfig {
public:
    TVmiScaleConfig();

    /// Throws ECorvane "Invalid VMI Configuration File" or EFileError.
    void LoadFromFile(const QString& path);
    void LoadFromBytes(QByteArrayView bytes);
    /// By name, in any case; null when there is none.
    const TVmiLayer* FindLayer(const QString& name) const;

    std::vector<TVmiLayer> Layers;
    int MinScale = 0;
    TVmiFonts Fonts;
    int Background = 0;
    double DetailFactor = 1.0;
    double DetailSize = 1.0;
    bool Incremental = false;
    QString FileName;
};

inline const TVmiLayer* FindVmiLayer(const TVmiScaleConfig& config, const QString& name) {
    return config.FindLayer(name);
}

/// The scale-dependent configurations of a folder of ".CVC" files.
class TVmiConfig {
public:
    /// Files that cannot be read are left out.
    void LoadFolder(const QString& folder);
    void Reload() { LoadFolder(folder_); }
    /// The one with the largest minimum scale below `scale`, else the smallest.
    void SetScale(int scale);
    void Clear();

    const TVmiScaleConfig* Current() const { return current_; }
    int Scale() const { return scale_; }
    const QString& Folder() const { return folder_; }

    /// Told when `Current` changes.
    std::function<void()> OnChange;

private:
    int scale_ = 0;
    std::vector<std::unique_ptr<TVmiScaleConfig>> configs_;
    const TVmiScaleConfig* current_ = nullptr;
    QString folder_;
};
