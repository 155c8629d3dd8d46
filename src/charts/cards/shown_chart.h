#pragma once

class TCvnSelvarinMap;

// The chart library has one chart open at a time, so the program shares the reader of the chart that the map view
// shows. The chart-card map kind sets it when its chart opens and clears it when it goes.

/// Null while the map view shows no chart-card chart.
TCvnSelvarinMap* ShownChartCardReader();
void SetShownChartCardReader(TCvnSelvarinMap* reader);
