#pragma once

#include <QStringList>

#include "core/types.h"

class TXmlReader;

struct TKmlPlacemark {
    QString Name;
    QString Description;
    /// The addresses of the description's pictures, as the file gives them.
    QStringList Images;
    QString IconAddress;
    TLatLongArray Point;
    TLatLongArray Line;
};

struct TKmlFolder {
    QString Name;
    std::vector<TKmlPlacemark> Placemarks;
    std::vector<TKmlFolder> Folders;
};

/// The contents of the outermost Document count as the root's own. Empty when the root is not "kml".
TKmlFolder ParseKmlDocument(TXmlReader& xml);
