#pragma once

#include <QByteArray>

#include "core/objects/gps_fix.h"

// Sentences ready to send, with checksum and line end. Positions have four decimals of a minute, about 20 cm.

/// The four fields of a position.
QString FormatNmeaPosition(const TLatLong& position);
QByteArray BuildRmcSentence(const TGpsFix& fix);
