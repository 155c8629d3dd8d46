#pragma once

#include "core/objects/base_line.h"
#include "core/text/font_text.h"
#include "platform/settings.h"

/// How new tracks or routes are drawn; sizes are pixels.
struct TLineStyleSettings {
    TSetting<QColor> LineColor;
    TSetting<int> LineWidth;
    TSetting<QColor> MarkColor;
    TSetting<int> MarkSize;

    TStoredLineStyle Get() const {
        return {ColorToBgr(LineColor.Get()), ColorToBgr(MarkColor.Get()), LineWidth.Get(), MarkSize.Get()};
    }

    void Set(const TStoredLineStyle& style) const {
        LineColor.Set(ColorFromBgr(style.LineColor));
        LineWidth.Set(style.LineWidth);
        MarkColor.Set(ColorFromBgr(style.FillColor));
        MarkSize.Set(style.MarkerSize);
    }
};

/// A limit that is switched off is stored negative, so that it keeps its value. This converts either way.
template <class T>
constexpr T ToggledLimit(T limit) {
    return -(limit + 1);
}

namespace TrackDefaults {

inline const TLineStyleSettings Style{{"Track", "LineColor", QColor(0, 0, 255)},
                                      {"Track", "LineWidth", 2},
                                      {"Track", "MarkColor", QColor(0, 0, 255)},
                                      {"Track", "MarkSize", 4}};
inline const TSetting<bool> Record{"Track", "Record", false};
// The limits of the track log, in seconds and metres; see `ToggledLimit`.
inline const TSetting<int> Interval{"Track", "Interval", 15};
inline const TSetting<double> MinDistance{"Track", "MinDist", 10};
inline const TSetting<double> MaxDistance{"Track", "MaxDist", 20};
/// Metres by which a drawn or reduced track may stray from its source.
inline const TSetting<double> CrossTrackError{"Track", "XTE", 10};

}  // namespace TrackDefaults

namespace RouteDefaults {

enum class LabelBackground { None, Outline, Solid };

inline const TLineStyleSettings Style{{"Route", "LineColor", QColor(255, 0, 0)},
                                      {"Route", "LineWidth", 2},
                                      {"Route", "MarkColor", QColor(128, 0, 0)},
                                      {"Route", "MarkSize", 6}};
/// Metres from a route point at which it counts as reached.
inline const TSetting<double> Proximity{"Route", "Proximity", 20};
/// Metres by which a drawn route may stray from the drawn line.
inline const TSetting<double> CrossTrackError{"Route", "XTE", 5};
inline const TSetting<bool> NotifyAudible{"Route", "NotifyAudible", true};
inline const TSetting<bool> NotifyVisible{"Route", "NotifyVisible", true};
/// Route points are numbered from the first start, with a white outline.
inline const TSetting<bool> LabelPoints{"Route", "Label", true};
inline const TSetting<LabelBackground> LabelStyle{"Route", "LabelStyle", LabelBackground::Outline};
inline const TSetting<QColor> Background{"Route", "Background", QColor(255, 255, 255)};
/// As `FontToString` writes it.
inline const TSetting<QString> PointFont{"Route", "PointFont", "MS Sans Serif,0,8,0"};

}  // namespace RouteDefaults
