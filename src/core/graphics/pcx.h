#pragma once

#include <QImage>

bool IsPcx(const QByteArray& bytes);
/// Gives an indexed picture for up to 256 colours, else RGB32. Throws EBadData.
QImage DecodePcx(const QByteArray& bytes);
