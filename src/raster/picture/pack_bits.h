#pragma once

#include <QByteArray>

/// Decodes PackBits data into at most `rowCount` rows of `rowBytes`, each padded with zeros to a multiple of four
/// bytes. Data that ends early gives what it has; a packet that is cut short throws EBadData.
QByteArray UnpackBitsRows(const QByteArray& packed, qsizetype rowBytes, qsizetype rowCount);
