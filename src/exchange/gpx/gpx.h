#pragma once

#include <QByteArray>

#include <functional>
#include <optional>

#include "libraries/formats/exchange_records.h"
#include "platform/errors.h"

class QIODevice;

struct EGpx : ECorvane {
    using ECorvane::ECorvane;
};

/// Waypoints, routes and tracks on their way from GPX 1.0 or 1.1, or to GPX 1.1.
class TGpx {
public:
    TExchangeData Data;

    /// Appends what the file holds; an ".XOL" file is read as an overlay of the Swiss maps. A named point of a route
    /// or track is also a waypoint, unless there is one of that name already.
    void LoadFromFile(const QString& path);
    /// As `LoadFromFile`, but a file cut short is refused as damaged, for a window that would write the list back
    /// over it.
    void LoadWholeFile(const QString& path);
    void LoadFromStream(QIODevice& stream);

    void SaveToFile(const QString& path) const;
    void SaveToStream(QIODevice& stream) const;
    /// Writes over the GPX file that `Data` was read from. An item that is as it was read goes back as the file had
    /// it, one that was only renamed keeps all but its name, one that was changed keeps in its element all that did
    /// not change and all that the program does not read, and what the file holds besides its items stays where it
    /// was; a named point of a route or track that came in as a waypoint stays the route's or track's. A file that is
    /// not there is written as `SaveToFile` writes it. One that is not a GPX document, or in an encoding that cannot
    /// be read, is written so only when `ask` agrees (or is not given); otherwise it is left as it was, and EGpx says
    /// so.
    void SaveOver(const QString& path, const std::function<bool(const QString&)>& ask = {}) const;
    /// What `SaveOver` writes over a file that holds `original`; none when that is not a GPX document in UTF-8.
    std::optional<QByteArray> WrittenOver(const QByteArray& original) const;
};

/// The program, its version and its maker's address.
QString GpxCreator();
