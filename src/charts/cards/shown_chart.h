#pragma once

class TCvnSelvarinMap;

// The chart library has one chart open at a time, so the program shares the reader of the chart that the map view
// shows. It follows the map view's changes of map: set when a chart-card chart is shown, cleared when another map
// replaces it, not when the replaced chart is at last deleted.

/// Null while the map view shows no chart-card chart.
TCvnSelvarinMap* ShownChartCardReader();
void SetShownChartCardReader(TCvnSelvarinMap* reader);
