#pragma once

#include <QUrl>

#include <span>

#include "core/translate.h"

/// Whole degrees, north and east positive.
struct TRequestArea {
    int South = 0;
    int North = 0;
    int West = 0;
    int East = 0;
};

struct TRequestRegion {
    TText Caption;
    TRequestArea Area;
};

/// What the user may choose of one number.
struct TRequestRange {
    double Minimum = 0;
    double Maximum = 0;
    double Step = 0;
    double Usual = 0;
};

/// A kind of forecast that the service offers.
struct TGribRequestType {
    TText Caption;
    const char* Model;
    const char* Parameters;
    int SpacingDecimals;
    /// Degrees.
    TRequestRange Spacing;
    /// Hours; all 0 for observations.
    TRequestRange Every;
    TRequestRange Days;
    std::span<const TRequestRegion> Regions = {};
    /// For a model that has only one grid.
    const char* FixedSpacing = nullptr;

    bool HasTimes() const { return Every.Usual > 0; }
};

std::span<const TGribRequestType> GribRequestTypes();

/// Such as "grib:40N,50N,10W,5E|0.5,0.5|12,24|PRMSL,WIND,RAIN".
QString GribRequestBody(const TGribRequestType& type, const TRequestArea& area, double spacing, int everyHours,
                        int days);
/// Throws ECorvane when there is no address.
QUrl GribRequestLink(const QString& address, const QString& body);
