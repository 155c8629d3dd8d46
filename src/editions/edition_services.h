#pragma once

#include <QObject>

#include <functional>
#include <optional>

#include "maprecord/map_info.h"

class TMapLibrary;

/// What the editions use of the windows above them. `app/` fills it in; each part is empty while its window is missing,
/// and the editions then skip that work.
struct TEditionServices {
    TMapLibrary* Library = nullptr;
    std::function<void(const QString& path)> ImportGmfFile;
    std::function<void(const QString& path)> OpenPlaceFile;
    std::function<void(const QString& path)> AddElevationFile;
    /// Looks for chart cards again and lets the library take in their charts.
    std::function<void()> RefreshChartCards;
    std::function<bool()> ChartCardScanRunning;
    /// Calls `handler` in `context` each time the library has taken in the results of a chart-card scan, until the
    /// connection it gives is broken or `context` goes.
    std::function<QMetaObject::Connection(QObject* context, std::function<void()> handler)> WatchChartCards;
    /// So that no chart-card chart is open while charts are taken in again.
    std::function<void()> CloseChartCardChart;
    /// The record of a chart-card chart; none when it cannot be opened.
    std::function<std::optional<TCvnMapInfo>(const QString& path)> ReadChartCardRecord;
    /// The chart-card chart of that file, when the view shows it, came from the base chart list, and leaves out what
    /// the dashboard would add. A chart that did not open leaves the one shown as it was.
    std::function<void(const QString& fileName)> MarkBaseChart;
    /// Whether the program has its own link to Google Earth.
    std::function<bool()> GoogleEarthAvailable;
    /// Whether the chart's card is known, for a chart in the card cache.
    std::function<bool(const QString& path)> IsChartFileOffered;
};

TEditionServices& EditionServices();
