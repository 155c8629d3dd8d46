#pragma once

#include "core/units/display_settings.h"

/// The numbers are stored.
enum class EncColourTable { DayBright, DayWhiteback, DayBlackback, Dusk, Night };

/// Where the presentation values are kept, and with them the place of their dialog.
Settings EncPresentationKey();
/// Where the query shading is kept, and with it the custom colours of its colour dialog.
Settings EncQueryKey();

/// How charts are presented. New values are those of a first start.
struct TEncDisplaySettings {
    EncColourTable ColourTable = EncColourTable::DayBright;
    bool Soundings = true;
    bool Lights = false;
    bool TextImportant = false;
    bool TextOther = false;
    bool TwoShades = true;
    /// Paper-chart buoys and beacons instead of simplified ones.
    bool Traditional = false;
    bool AreaLabels = true;
    /// All four in metres.
    double SafetyDepth = 5;
    double ShallowContour = 2;
    double SafetyContour = 30;
    double DeepContour = 30;
    TDepthUnits DepthUnits = TDepthUnits::Metres;

    static TEncDisplaySettings Load();
    void Store() const;
    bool operator==(const TEncDisplaySettings&) const = default;
};

/// How a queried object is highlighted. The colours carry their opacity; sizes are pixels.
struct TEncQueryShading {
    QColor Area{255, 5, 248, 70};
    QColor Line{255, 5, 248, 190};
    QColor Point{255, 5, 248, 70};
    int LineWidth = 3;
    int PointRadius = 10;

    static TEncQueryShading Load();
    void Store() const;
    bool operator==(const TEncQueryShading&) const = default;
};

/// Chooses the colour table that goes with the program's day, dusk or night mode.
void StoreEncColourTableForDisplayMode();
