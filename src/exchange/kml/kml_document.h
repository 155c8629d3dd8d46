#pragma once

#include <QMap>
#include <QStringList>

#include "core/types.h"
#include "exchange/kml/kml.h"
#include "libraries/formats/exchange_records.h"
#include "platform/archive.h"

class TXmlReader;

struct TKmlPlacemark {
    QString Name;
    QString Description;
    /// The addresses of the description's pictures, as the file gives them.
    QStringList Images;
    QString IconAddress;
    TLatLongArray Point;
    TLatLongArray Line;
    /// Its place among the document's placemarks, in the order of the text.
    int Ordinal = -1;
};

struct TKmlFolder {
    QString Name;
    std::vector<TKmlPlacemark> Placemarks;
    std::vector<TKmlFolder> Folders;
};

/// The contents of the outermost Document count as the root's own. Empty when the root is not "kml".
TKmlFolder ParseKmlDocument(TXmlReader& xml);
/// Tuples of "longitude,latitude[,altitude]"; one that lacks a coordinate is left out.
TLatLongArray ParseCoordinates(QStringView text);
/// A tuple of coordinates and its text, height and all, as the file writes it.
struct TCoordinateTuple {
    TLatLong Location;
    QStringView Text;
};
std::vector<TCoordinateTuple> CoordinateTuples(QStringView text);

/// For each photo link that the reader makes of a picture of the document, the address as the file gives it, so that
/// a placemark written anew links the same picture. Addresses on the web are links as they stand, and not listed.
QMap<QString, QString> PhotoSources(const TKmlFolder& root);

/// The items of a document, each with the ordinal of the placemark that gave it.
struct TKmlItems {
    TExchangeData Data;
    std::vector<int> WaypointPlacemarks;
    std::vector<int> RoutePlacemarks;
    std::vector<int> TrackPlacemarks;
};

TKmlItems MakeKmlItems(const TKmlFolder& root, KmlFolderNames names);

/// The elements that hold placemarks, into which the reader goes.
inline bool HoldsPlacemarks(QStringView element) {
    return element == u"kml" || element == u"Document" || element == u"Folder" || element == u"Schema";
}

/// A KML document packs to a tenth or so of its size, a photo hardly at all.
inline constexpr TMemberLimit KmlDocumentLimit{.Plain = 16 << 20, .Ratio = 50, .Largest = 256 << 20};
inline constexpr TMemberLimit PhotoLimit{.Plain = 32 << 20, .Ratio = 20, .Largest = 256 << 20};

/// The archive's document: of several, the last one counts.
std::optional<TZipEntry> KmzDocumentEntry(const TZipReader& archive);
