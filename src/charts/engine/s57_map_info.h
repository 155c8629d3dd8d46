#pragma once

#include <memory>

#include "core/geo/lat_long_box.h"

class ByteReader;
class TEncChart;

/// One chart of a collection.
struct TS57MapInfo {
    QString FileName;
    QString ChartName;
    QString IntendedUse;
    QString Agency;
    QString CompilationScaleText;
    QString Comment;
    QString ExtraInfo;
    TLatLongBox Extent;
    int CompilationScale = 0;
    /// The largest and the smallest scale denominator at which the chart is drawn; 0 or less for no limit.
    int DisplayScale = 0;
    int MaxScale = 0;
    bool AlwaysDisplay = false;
    /// Stored, and otherwise without meaning.
    bool ReservedA = false;
    bool ReservedB = false;
    std::vector<TLatLongArray> Coverage;
    /// Null while the chart is not open. Not stored.
    std::shared_ptr<TEncChart> Chart;

    QByteArray SaveToString() const;
    /// Throws EBadData.
    static TS57MapInfo LoadFromString(const QByteArray& text);

    /// By the coverage rings, or without any by the extent.
    bool Contains(const TLatLong& position) const;
    void ComputeExtentFromCoverage();
};

/// Bytes behind a 32-bit count. When they run past the end, they and all later ones are empty.
QByteArray ReadCountedBytes(ByteReader& in);
