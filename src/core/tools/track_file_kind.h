#pragma once

#include <QByteArrayView>
#include <QString>

/// The program's own tracks and a plotter's files share their extensions, and are told apart by their first bytes.
enum class TrackFileKind { Unknown = 0, PlainTrack = 1, PlotterTrack = 3, PlotterRoute = 4, PlotterMarkers = 5 };

TrackFileKind IsTrackStream(QByteArrayView start);
/// Throws EFileError.
TrackFileKind IsTrackFile(const QString& path);
