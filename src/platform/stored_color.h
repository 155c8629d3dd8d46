#pragma once

#include <QColor>

#include <cstdint>

/// Files and settings hold a colour as the number 0x00BBGGRR.
inline QColor ColorFromBgr(std::uint32_t bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

inline std::uint32_t ColorToBgr(const QColor& color) {
    return color.red() | color.green() << 8 | color.blue() << 16;
}
