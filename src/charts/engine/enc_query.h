#pragma once

#include <QStringList>

#include <memory>

#include "charts/s57/s57_feature.h"
#include "core/types.h"
#include "core/units/display_settings.h"

struct TEncCell;
struct TEncFeature;
struct TEncView;

/// The geometry of a chart object. It is a copy, and outlives its chart.
struct TMetricsObject {
    S57Class ClassCode{};
    S57Primitive Primitive = S57Primitive::None;
    /// One point each, lines, or the rings of an area.
    std::vector<TLatLongArray> Parts;
};

/// A node of the query tree: a chart, its "Chart Info", an object or a related object.
struct TEncQueryNode {
    /// Of a chart: its file name.
    QString Caption;
    /// "name = value" for each attribute of an object.
    QStringList Lines;
    /// Only objects that were found at the position have it.
    std::shared_ptr<const TMetricsObject> Metrics;
    std::vector<TEncQueryNode> Children;
};

/// Adds codes and stored values to what a query shows.
inline const TSetting<bool> EncRawObjectData{"ENC", "Raw Object Data", false};

TMetricsObject MetricsOf(const TEncCell& cell, const TEncFeature& feature);
/// Depths and heights are given in the user's units.
QStringList AttributeLinesOf(const TS57Feature& feature);
/// The children of a chart's node for the objects that reach into `area`, a rectangle of the view: points, lines,
/// areas, and last "Chart Info" with what only describes the chart. Empty when there is no object.
std::vector<TEncQueryNode> QueryCell(const TEncCell& cell, const TEncView& view, const QRectF& area);
