#pragma once

#include <QImage>
#include <QObject>

enum class DisplayMode { Day, Night, Dusk };

/// Safe to ask from any thread, as are the transforms below.
DisplayMode GetDisplayMode();
void SetDisplayMode(DisplayMode mode);

class TDisplayModeEvents : public QObject {
    Q_OBJECT
signals:
    /// Whatever holds transformed colours drops them and repaints.
    void OnDisplayModeChange(DisplayMode mode);
};

TDisplayModeEvents& DisplayModeEvents();

// Each of these darkens and tints day colours for `mode`, keeps alpha, and changes nothing by day.

QRgb TransformColor(QRgb color, DisplayMode mode = GetDisplayMode());
QColor AdaptColorToDisplayMode(const QColor& color);
QList<QRgb> CreateDisplayModePalette(QList<QRgb> palette, DisplayMode mode = GetDisplayMode());
/// Any picture, in place: an indexed one by its colour table, true colours by their top five bits a channel.
void ApplyColorLookupTable(QImage& image, DisplayMode mode = GetDisplayMode());
