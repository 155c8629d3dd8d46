#pragma once

#include "platform/settings.h"

/// The margin of the box in which a followed position is kept, in percent of half the view.
inline const TSetting<int> CenterProximity{"Map", "Center Proximity", 50};
/// Vector maps place a followed position so that most of the view lies ahead of it.
inline const TSetting<bool> CourseAhead{"Map", "Course Ahead", false};
/// The lowest zoom of raster maps, in percent.
inline const TSetting<int> MaxRasterZoomOut{"MapZoom", "MaxRasterZoomOut", 6};
/// The least number of seconds between two automatic map loads.
inline const TSetting<int> AutoloadFrequency{"Map", "Autoload Frequency", 3};
/// Device pixels of the picture that vector maps render about a smaller window, so that it pans without rendering.
inline const TSetting<int> VectorBufferWidth{"Map", "VectorBufferWidth", 1024};
inline const TSetting<int> VectorBufferHeight{"Map", "VectorBufferHeight", 1024};
/// The vector engine renders twice as far each way, for a large window or a drag that goes far.
inline const TSetting<bool> GmfLargeBuffer{"Map", "GMF Large Buffer", false};
/// What the large buffer multiplies the vector buffer's sides by: 2 when it is on, else 1.
inline int GmfBufferFactor() {
    return GmfLargeBuffer.Get() ? 2 : 1;
}
/// Zoom All of a land map shows Europe rather than the USA.
inline const TSetting<bool> EuropeRegion{"Map", "Europe Region", false};
inline const TSetting<bool> RestoreLastMap{"Map", "Restore", true};
/// The map follows a scroll bar's thumb while it is dragged.
inline const TSetting<bool> LiveScrollBars{"Map", "LiveSB", true};

inline const TSetting<QColor> MapOutlineColor{"MapOutline", "Color", QColor(128, 0, 0)};
inline const TSetting<int> MapOutlineWidth{"MapOutline", "Width", 2};

/// The pen of the path tool.
inline const TSetting<QColor> DrawLineColor{"Draw\\Line", "Color", QColor(0, 0, 0)};
inline const TSetting<int> DrawLineWidth{"Draw\\Line", "Width", 2};
