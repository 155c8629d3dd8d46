#pragma once

#include <QImage>

#include "maprecord/map_info.h"

/// Lays a picture out as a CX4 or CPB2 file.
struct TCx4Fixture {
    /// Indexed8 or RGB32.
    QImage Picture;
    TCvnMapInfo Record;
    /// The sheet's name in the header; empty gives the record's, as a sheet issued whole has, or else "Sheet".
    QString HeaderName;
    int TileSide = 144;
    int Compression = 2;
    bool Cpb2 = false;
    /// When it is not null, the file gets quarter tiles, an overview and a logo that show it.
    QImage Quarter;
    /// The overview picture in place of `Quarter`, when it is not null.
    QImage Overview;
    TLatLongArray Border;
    std::uint32_t LowestReader = 0x20006;

    QByteArray Bytes() const;
};

/// A text in the packed form that map containers hold names in.
QByteArray PackText(const QByteArray& text);
