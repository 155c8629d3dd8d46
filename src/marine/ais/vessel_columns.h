#pragma once

#include "marine/ais/vessel.h"

enum class VesselColumn {
    Name,
    Class,
    Mmsi,
    ShipType,
    Cpa,
    Tcpa,
    Range,
    Bearing,
    Speed,
    Heading,
    Course,
    RateOfTurn,
    CallSign,
    Length,
    Beam,
    Draught,
    Destination,
    ImoNumber,
    Eta,
    MessageAge,
    Status
};

inline constexpr int VesselColumnCount = static_cast<int>(VesselColumn::Status) + 1;
inline const QString NoValueText = QStringLiteral("-");

QString GetColumnCaption(VesselColumn column);
bool IsNumberColumn(VesselColumn column);
/// In the user's units; `NoValueText` when there is none.
QString GetColumnText(const TNmeaVdmVessel& vessel, VesselColumn column);
/// Below, at or above 0. A vessel without a value comes after those that have one.
int CompareColumn(const TNmeaVdmVessel& first, const TNmeaVdmVessel& second, VesselColumn column, TDateTime now);
