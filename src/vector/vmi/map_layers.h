#pragma once

#include <QFont>

#include <functional>
#include <memory>
#include <vector>

#include "platform/settings.h"
#include "vector/vmi/vmi_config.h"

/// A layer as the map layers window keeps it: the fields of a configuration file's layer.
using TCvnMapLayer = TVmiLayer;

/// What the map layers window edits: the layers that the engine has drawn, the fonts, the detail and the file of the
/// configuration in use. It writes configuration files and keeps its state in the settings on OK.
class TCvnMapLayers {
public:
    TCvnMapLayers();

    /// Where OK keeps the state; the state is neither kept nor restored without one.
    void SetSettingsKey(std::optional<Settings> key) { settingsKey_ = std::move(key); }
    const std::optional<Settings>& SettingsKey() const { return settingsKey_; }

    const std::vector<std::unique_ptr<TCvnMapLayer>>& Layers() const { return layers_; }
    /// By name, in any case.
    TCvnMapLayer* FindLayer(const QString& name) const;
    /// A layer of the same name is replaced in its place.
    void AddLayer(const TCvnMapLayer& layer);
    void ClearLayers();

    /// Reads over what is there: a known layer is read again into its object. Throws ECorvane
    /// "Invalid VMI Configuration File" for a file that is not one; what was read before stays.
    void LoadFromBytes(QByteArrayView bytes);
    QByteArray SaveToBytes() const;
    /// Throws EFileError, or ECorvane for a file that is not a configuration.
    void LoadFromFile(const QString& path);
    void SaveToFile(const QString& path) const;
    /// Sets `ConfigFile` and reads it when it exists.
    void LoadConfigFile(const QString& path);

    void SaveToSettings() const;
    void LoadFromSettings();

    /// The detail factor is held to 0.01 to 100, the size to 0.1 to 10.
    void SetDetail(double factor, double size);
    /// Limits the detail, rewrites the configuration file in use, and asks for the map to be drawn again.
    void UpdateMap();

    int MinScale = 0;
    QFont AreaFont;
    QFont RoadFont;
    QFont LabelFont;
    double DetailFactor = 1.0;
    double DetailSize = 1.0;
    QString LandmarkImages;
    bool GreyScale = false;
    QString ConfigFile;

    std::function<void()> OnUpdate;

private:
    std::vector<std::unique_ptr<TCvnMapLayer>> layers_;
    std::optional<Settings> settingsKey_;
};
