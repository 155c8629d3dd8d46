#pragma once

#include <QImage>

#include "charts/presentation/enc_settings.h"
#include "geodesy/calibration/vector_mapping.h"

class TS57;

// Names among the sample files.
inline constexpr char TacomaCell[] = "s57/tacoma/US5WA22M/US5WA22M.000";
inline constexpr char MauiCell[] = "s57/maui/ENC_ROOT/US4HA23M/US4HA23M.000";
inline constexpr char AlaskaCell[] = "s57/alaska/ENC_ROOT/US1AK90M/US1AK90M.000";

inline constexpr TLatLong TacomaHarbour{47.272, -122.42};

/// Everything switched on, and contours for a yacht.
TEncDisplaySettings FullEncDisplay();
TCvnVectorMapping EncMapping(const TLatLong& centre, double scale, QSize size, double rotation = 0);
/// The charts on a transparent picture.
QImage RenderEnc(TS57& engine, const TCvnVectorMapping& mapping, bool useBackBuffer = false, double pixelRatio = 1);
