#pragma once

#include <QString>

#include <cstdint>

/// The user's settings of the online maps, under "Marrowby".
struct TMarrowbySettings {
    static constexpr std::int64_t DefaultCacheSize = 2000LL * 1'048'576;

    /// Bytes.
    std::int64_t CacheSize = DefaultCacheSize;
    /// Joins the tiles of two UTM zones along their edge.
    bool RubberSheet = false;
    /// Only cached tiles.
    bool Offline = false;
};

/// A new user, without the "Marrowby" key, has the rubber sheet and the offline mode off; a user with the key and no
/// "Rubber_Sheet" value has the rubber sheet on.
TMarrowbySettings LoadMarrowbySettings();
void SaveMarrowbySettings(const TMarrowbySettings& settings);

/// Whether to offer the online maps where they are available ("Autoload", on by default).
bool GetMarrowbyAutoload();
void SetMarrowbyAutoload(bool on);
/// Whether the maps-available notice is still shown ("Notifications", "Marrowby Available").
bool MarrowbyNoticeWanted();
void SetMarrowbyNoticeWanted(bool wanted);

/// The address of the link document of the online maps; empty until the user or the service sets one.
QString MarrowbyLinkDocumentUrl();
