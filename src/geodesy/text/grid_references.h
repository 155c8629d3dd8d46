#pragma once

#include "core/types.h"

class TDatum;

// References that name a square by letters: MGRS and the UK Ordnance Survey. Locations are on WGS84. The readers ignore
// case and everything that is neither letter nor digit.

struct MGRSError : ECorvane {
    using ECorvane::ECorvane;
};

struct UKError : ECorvane {
    using ECorvane::ECorvane;
};

struct TMgrsStyle {
    bool Spaced = false;
    /// Of each coordinate, 1 to 5.
    int Digits = 5;
};

TMgrsStyle UserMgrsStyle();

/// On the shown datum, in the user's style. Throws ECorvaneConvert for what is no location.
QString FormatMgrs(const TLatLong& location);
QString FormatMgrs(const TLatLong& location, const TDatum& datum, const TMgrsStyle& style = UserMgrsStyle());
/// The middle of the reference's cell, or its corner near the poles, read on the shown datum. Throws MGRSError.
TLatLong MgrsToLatLong(const QString& text);
/// Read on that datum, as a file's reference written on it.
TLatLong MgrsToLatLong(const QString& text, const TDatum& datum);

/// "TQ 12000 34000"; stars outside the grid.
QString FormatUkGrid(const TLatLong& location);
/// "TQ1200034000"; "n/a" outside the grid.
QString FormatUkGridCsv(const TLatLong& location);
/// The letters of the 100 km square of an easting and northing; empty outside the grid.
QString UkGridSquareLetters(const TDoublePoint& point);

/// A reference that is too short or of odd length is reported in other words to who types it than to who imports it.
enum class UkReferenceSource { Imported, Typed };
/// Throws UKError.
TLatLong UkGridRefToLatLong(const QString& text, UkReferenceSource source = UkReferenceSource::Imported);
