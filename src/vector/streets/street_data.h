#pragma once

#include <QString>

#include <array>
#include <optional>

/// The folders of a street-map data set, in the order in which they are looked for.
enum class TStreetFolder { Data1, Data2, Data3, States };
inline constexpr std::array<const char*, 4> StreetFolderNames{"Data1", "Data2", "Data3", "States"};

/// Which folders a test passes over.
using TStreetFolderSkips = std::array<bool, 4>;

/// Whether `folder` holds every folder that is not skipped, and the marker file when one is named (such as
/// "States/56.zp4"). Names match whatever their case.
bool HoldsStreetData(const QString& folder, const TStreetFolderSkips& skips, const QString& markerFile = {});

/// The data folder that the user pointed to: the chosen folder itself, or its sub-folder `subFolder` (such as
/// "USAMaps"). Marker files are not looked at.
std::optional<QString> StreetDataFolderAt(const QString& chosen, const QString& subFolder,
                                          const TStreetFolderSkips& skips);

/// The first mounted volume that holds the data set in its folder `subFolder`.
std::optional<QString> SearchStreetData(const QString& subFolder, const TStreetFolderSkips& skips,
                                        const QString& markerFile);
