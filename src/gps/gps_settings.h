#pragma once

#include "geodesy/datums/datum.h"
#include "gps/nmea/nmea_parser.h"
#include "libraries/waypoints/waypoint_look.h"
#include "platform/settings.h"

// After changing one that concerns the input, call `TGpsReceiver::ApplySettings`.

inline const TSetting<int> GpsModel{"GPS", "Model", 0};
inline const TSetting<QString> GpsPortSettings{"GPS", "COMM", "None,4800,N,8,1,N"};
inline const TSetting<bool> GpsAutoDetect{"GPS", "Auto Detect", false};
inline const TSetting<int> GpsSentenceMask{"GPS", "Sentences", SentenceSetToInteger(DefaultSentences)};
/// Whether the sounder's sentences are read. Its depth then takes the place of the altitude in the track log.
inline bool ReadsDepthSentences() {
    return IntegerToSentenceSet(GpsSentenceMask.Get()).testAnyFlags(DepthSentences);
}
inline const TSetting<bool> GpsAnyTalker{"GPS", "Any Talker", true};
inline const TSetting<bool> GpsEnforceChecksum{"GPS", "Enforce Checksum", true};
/// Positions that arrive on the AIS input count as the receiver's.
inline const TSetting<bool> GpsUseAisLocation{"GPS", "AIS Location", false};

/// The datum in which the receiver gives positions: WGS84 unless another is stored.
TDatum GetGpsDatum();
void SetGpsDatum(const TDatum& datum);

// How the vessel is drawn. `TCvnGPSForm::OnDisplayChanged` tells when the user changes one.

inline const TSetting<bool> CourseVectorEnabled{"GPS", "Course Vector", true};
inline const TSetting<int> CourseVectorSeconds{"GPS", "Course Vector Seconds", 120};
/// Draws the course vector as a line.
inline const TSetting<bool> CourseProjectionEnabled{"GPS", "Course Projection", false};
inline const TSetting<QColor> CourseProjectionColor{"GPS", "Course Projection Color", QColor(Qt::red)};
/// Relative to the icons folder; empty for the program's own.
inline const TSetting<QString> PositionIconFile{"GPS", "Position Icon", {}};
