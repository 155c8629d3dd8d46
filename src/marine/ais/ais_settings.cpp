/*
 * Loads and saves the settings of the AIS display under one section of the program's settings. A
 * single walk over the fields serves both directions, so a value is read and written under the
 * same name, and a field missing from the walk is not stored. Loading starts from a newly built
 * object and limits some of the numbers after reading; saving writes the values as they stand.
 */
#include "marine/ais/ais_settings.h"

#include "core/profile/program_folders.h"
#include "platform/settings.h"

namespace {

constexpr char Section[] = "AIS";
constexpr int LabelPixels = 11;
constexpr int MaxStepsAMinute = 60;

/// Calls `visit` with the name and the field of each stored value.
void ForEachValue(auto& settings, const auto& visit) {
    // The names are the keys in the store. Respelling one, even to mend it, would cut users off
    // from the value they saved under it.
    visit("MinsForNextPoint", settings.MinsForNextPoint);
    visit("MinsForNotUpdating", settings.MinsForNotUpdating);
    visit("MinsForNotDisplay", settings.MinsForNotDisplay);
    visit("MinsForTCPA", settings.MinsForTCPA);
    visit("MetersForCPA", settings.MetersForCPA);
    visit("AudibleAlertCPA", settings.AudibleAlertCPA);
    visit("AudibleAlertFileCPA", settings.AudibleAlertFileCPA);
    visit("SearchPixels", settings.SearchPixels);
    visit("MaxHistoryPointCount", settings.MaxHistoryPointCount);
    visit("MinsForPrediction", settings.MinsForPrediction);
    visit("PlotHistory", settings.PlotHistory);
    visit("PlotFuture", settings.PlotFuture);
    visit("DrawNames", settings.DrawNames);
    visit("DeadReckoning", settings.DeadReckoning);
    visit("RotForPathPredict", settings.RotForPathPredict);
    visit("ExcludeVesselClassB", settings.ExcludeVesselClassB);
    visit("MoovingVesselBrushColor", settings.MoovingVesselBrushColor);
    visit("NotMoovingVesselBrushColor", settings.NotMoovingVesselBrushColor);
    visit("NotUpdatingVesselBrushColor", settings.NotUpdatingVesselBrushColor);
    visit("DangerousVesselBrushColor", settings.DangerousVesselBrushColor);
    visit("MaxSpeedOfNotMoovingVessel", settings.MaxSpeedOfNotMoovingVessel);
    visit("MaxScaleToShowNames", settings.MaxScaleToShowNames);
    visit("MaxScaleToDrawVessel", settings.MaxScaleToDrawVessel);
    visit("MaxScaleToDrawHistAndFuture", settings.MaxScaleToDrawHistAndFuture);
    visit("MaxScaleToDrawFuture", settings.MaxScaleToDrawFuture);
    // One pen takes three keys: "HistoryPen" is stored as HistoryPenColor, HistoryPenWidth and
    // HistoryPenStyle.
    const auto visitPen = [&](const QByteArray& name, auto& pen) {
        visit(name + "Color", pen.Color);
        visit(name + "Width", pen.Width);
        visit(name + "Style", pen.Style);
    };
    visitPen("HistoryPen", settings.HistoryPen);
    visitPen("HistoryCirclePen", settings.HistoryCirclePen);
    visitPen("HeadingPen", settings.HeadingPen);
    visitPen("PathPredictPen", settings.PathPredictPen);
}

}  // namespace

TAisSettings::TAisSettings() : AudibleAlertFileCPA(GetSoundsFolder() + "GONG.WAV"), LabelFont("Arial") {
    LabelFont.setPixelSize(LabelPixels);
}

TAisSettings TAisSettings::Load() {
    TAisSettings settings;
    ForEachValue(settings, []<class T>(const QByteArray& name, T& value) {
        // `value` still holds the constructor's default here, which is handed to the setting along
        // with its name.
        value = TSetting<T>{Section, name.constData(), value}.Get();
    });
    // Stored numbers may lie outside what the program works with, so they are limited after
    // reading: a history of 0 points becomes 1, and one of 1000 becomes 255.
    settings.MaxHistoryPointCount = std::clamp(settings.MaxHistoryPointCount, 1, MaxHistoryLimit);
    settings.MinsForNextPoint = std::clamp(settings.MinsForNextPoint, 0, MaxPredictedMinutes);
    settings.MinsForPrediction = std::clamp(settings.MinsForPrediction, 1, MaxStepsAMinute);
    for (TAisPen* pen :
         {&settings.HistoryPen, &settings.HistoryCirclePen, &settings.HeadingPen, &settings.PathPredictPen}) {
        pen->Width = std::clamp(pen->Width, 1, MaxPenWidth);
        // `PenStyle` casts this number straight to a Qt style. 4 gives Qt::DashDotDotLine, the
        // last of the ready-made ones; 5 would give Qt::CustomDashLine.
        pen->Style = std::clamp(pen->Style, 0, PenStyleCount - 1);
    }
    return settings;
}

void TAisSettings::Save() const {
    ForEachValue(*this, []<class T>(const QByteArray& name, const T& value) {
        TSetting<T>{Section, name.constData(), value}.Set(value);
    });
}
