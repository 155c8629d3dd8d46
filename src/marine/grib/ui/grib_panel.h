#pragma once

#include <QWidget>

#include "marine/grib/forecast_player.h"
#include "marine/grib/grib_layer.h"

class QComboBox;
class QLabel;
class QToolBar;
class TGribOptions;

/// Opens a forecast into the layer, chooses its fields and its time, and shows the weather at the cursor.
class TGribInfoFrame : public QWidget {
    Q_OBJECT
public:
    explicit TGribInfoFrame(TCvnGribData& layer, QWidget* parent = nullptr);

    /// Throws ECorvane, and then no forecast is open.
    void OpenGribFile(const QString& path);
    void ChooseGribFile();
    void CloseGrib();
    bool IsOpen() const { return !fileName_.isEmpty(); }
    QString GetCaption() const;
    void UpdateValueLabels(const TLatLong& position);

signals:
    void OnGribOpen();
    void OnGribCaptionChange();
    void OnGribClose();
    void OnGribRequest();

private:
    QToolBar* MakeCommandBar();
    QToolBar* MakePlayerBar();
    void ShowWeather(TCvnGRIB weather, const QString& fileName);
    void FieldChosen(std::optional<WeatherType> type);
    void ShowStep();
    void ShowResources();

    TCvnGribData& layer_;
    TForecastPlayer player_;
    QString fileName_;
    TLatLong cursor_ = InvalidLatLong;
    QLabel* time_;
    QComboBox* contourField_;
    QComboBox* barbField_;
    QLabel* names_;
    QLabel* values_;
    QLabel* extra_;
    TGribOptions* options_;
};
