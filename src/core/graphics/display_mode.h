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

/// What an ink drawn over the map is for. By night and at dusk each takes its own ink where the transformed day
/// colour would not be seen, so that route, track, grid and names stay apart.
enum class TInkRole { Route, Track, Grid, Name, Symbol, Outline, Fill };

/// The ink of a line, name, symbol or highlight drawn over a map on the screen. The transformed day colour is kept
/// where it reads against the map's background in `mode`, tamed to the mode's brightest text and, by night, to no
/// more than a warm, moderate colour; otherwise the role's ink of the mode's own family is used. A `Fill` is always
/// faint. Day colours are given unchanged by day.
QColor DrawnInk(const QColor& dayColor, TInkRole role, DisplayMode mode = GetDisplayMode());
/// The mode's own opaque ink for the role, which `DrawnInk` falls back on; no colour by day.
QColor OwnInk(TInkRole role, DisplayMode mode = GetDisplayMode());
