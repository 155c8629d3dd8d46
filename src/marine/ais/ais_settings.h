#pragma once

#include <QColor>
#include <QFont>

struct TAisPen {
    QRgb Color = 0xFF000000;
    int Width = 1;
    /// 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot.
    int Style = 0;

    Qt::PenStyle PenStyle() const { return static_cast<Qt::PenStyle>(Qt::SolidLine + Style); }
    bool operator==(const TAisPen&) const = default;
};

/// How vessels are kept, judged and drawn. A new value holds the defaults. Scales are denominators.
struct TAisSettings {
    static constexpr int MaxHistoryLimit = 255;
    static constexpr int MaxPredictedMinutes = 600;
    static constexpr int MaxPenWidth = 5;
    static constexpr int PenStyleCount = 5;

    TAisSettings();
    static TAisSettings Load();
    void Save() const;
    bool operator==(const TAisSettings&) const = default;

    /// The length of the predicted track.
    int MinsForNextPoint = 3;
    /// The age from which a vessel's signal counts as lost.
    int MinsForNotUpdating = 5;
    /// The age at which it is removed.
    int MinsForNotDisplay = 10;
    int MinsForTCPA = 30;
    double MetersForCPA = 900;
    bool AudibleAlertCPA = false;
    QString AudibleAlertFileCPA;
    int SearchPixels = 1000;
    int MaxHistoryPointCount = 15;
    /// Steps a minute of a predicted turn.
    int MinsForPrediction = 4;
    bool PlotHistory = true;
    bool PlotFuture = true;
    bool DrawNames = true;
    bool DeadReckoning = false;
    bool RotForPathPredict = true;
    bool ExcludeVesselClassB = false;
    TAisPen HistoryPen{.Style = 1};
    TAisPen HistoryCirclePen;
    TAisPen HeadingPen;
    TAisPen PathPredictPen{.Color = 0xFFFF0000, .Style = 1};
    QRgb MoovingVesselBrushColor = 0xA0008000;
    QRgb NotMoovingVesselBrushColor = 0xA0FFFF00;
    QRgb NotUpdatingVesselBrushColor = 0xA0FFA500;
    QRgb DangerousVesselBrushColor = 0xA0FF0000;
    /// km/h.
    double MaxSpeedOfNotMoovingVessel = 0.9;
    double MaxScaleToShowNames = 80'000;
    double MaxScaleToDrawVessel = 5'000'000;
    double MaxScaleToDrawHistAndFuture = 1'500'000;
    double MaxScaleToDrawFuture = 1'500'000;

    // These last for the run only.
    QFont LabelFont;
    QRgb LabelColor = 0xFF000000;
    QRgb LabelBackground = 0xA07FFF7F;
};
