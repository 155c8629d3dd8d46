#pragma once

#include <QImage>
#include <QList>

#include <cstdint>

// What the readers do with the pixels and colours that an outside component hands them, which leave alpha at 0.

/// The first `count` of the component's colours (0x00RRGGBB), at most 256, made opaque.
QList<QRgb> OpaqueColours(const std::uint32_t* colours, int count);
/// Makes every pixel of an RGB32 picture opaque.
void MakeOpaque(QImage& picture);
