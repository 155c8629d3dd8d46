#pragma once

#include "core/translate.h"
#include "libraries/formats/exchange_records.h"
#include "platform/archive.h"
#include "platform/errors.h"
#include "platform/settings.h"

struct EGE : ECorvane {
    using ECorvane::ECorvane;
};

/// How the folders that have no name of their own are named: in the user's language, or as the online exchange's files
/// name them in every language and edition.
enum class KmlFolderNames { Translated, Fixed };

/// KML does not tell routes from tracks. Offered for the user to choose from, each line is a route and a track, and
/// each point placemark a waypoint, the points beside a line that mark its points included. Read whole, where nobody
/// chooses, each line comes in once: as a route when the file marks each of its points as the program's routes do,
/// else as a track, and its marks stay the line's own.
enum class KmlLines { Offered, Once };

/// Reads the points and lines of a KML or KMZ file. Nameless items are numbered in reading order, the waypoints
/// first; the only line of a folder that names it "Path" takes the folder's name. A waypoint's photos
/// are linked where `ExtractImages` puts them, in the KML media folder.
TExchangeData ReadKmlFile(const QString& path, KmlFolderNames names = KmlFolderNames::Translated,
                          KmlLines lines = KmlLines::Offered);

/// For a user who is after routes alone, each line that was read once, as a track, is given as a route too.
void AddLinesAsRoutes(TExchangeData& data);

/// Saves those photos of a KMZ file that the waypoints link. `ask` is asked before it writes far more than the file's
/// size, and about each file that is there already with other contents; without it such a write is refused and no
/// file replaced. A photo that
/// claims more than a photo can be refuses the file.
void ExtractImages(const QString& path, const std::vector<TCvnExchangeWaypoint>& waypoints, const TAskToUnpack& ask);

/// Hears, in the user's words, what a save would leave out; false keeps the file as it was (ECancelled).
using TAskToLeaveOut = std::function<bool(const QString& question)>;

/// Writes KML 2.0; under a ".kmz" name, packed together with the local files that the waypoints link. A ".kml" file
/// holds no files: `ask` hears how many photos would be left out, and without it they are.
void WriteKmlFile(const QString& path, const TExchangeData& data, const TAskToLeaveOut& ask = {},
                  KmlFolderNames names = KmlFolderNames::Translated);

/// Writes over the KML or KMZ file that `data` was read from. A placemark whose item is as it was read goes back as
/// the file had it, with its whole description, photos, style and heights; one that was only renamed keeps all but
/// its name; those of deleted items go, and new items are added. All else that the file holds (placemarks of other
/// kinds, overlays, styles, the archive's other files) stays. A file that cannot be read back so is written as
/// `WriteKmlFile` writes it.
void SaveKmlOver(const QString& path, const TExchangeData& data, const TAskToLeaveOut& ask = {},
                 KmlFolderNames names = KmlFolderNames::Translated);

/// The shortest form, never with an exponent, which not every reader takes, nor in the user's locale.
QString KmlNumberText(double value);
/// "lon,lat,0".
QString KmlCoordinateText(const TLatLong& location);

namespace Kml {

/// What comes before the name of a waypoint's icon in its address.
inline const TSetting<QString> IconServer{"GoogleEarth", "IconServer", {}};
inline const TSetting<QString> PublicIconServer{"GoogleEarth", "PublicIconServer", "https://maps.google.com/"};
inline constexpr char CameraIcon[] = "mapfiles/kml/shapes/camera.png";
/// Of the points that mark a route's points and a track's ends beside the line.
inline constexpr char LinePointIcon[] = "mapfiles/kml/shapes/placemark_circle_highlight.png";

// The names of folders that have none of their own.
inline constexpr auto WaypointsFolder = TText{"Exp00120", "Corvane Waypoints"};
inline constexpr auto RoutesFolder = TText{"Exp00310", "Corvane Routes"};
inline constexpr auto TracksFolder = TText{"Exp00510", "Corvane Tracks"};

inline QString FolderName(const TText& folder, KmlFolderNames names) {
    return names == KmlFolderNames::Fixed ? QString(folder.English) : Translate(folder);
}

}  // namespace Kml
