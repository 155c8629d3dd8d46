#pragma once

#include <QHBoxLayout>
#include <QString>
#include <QToolButton>

#include "platform/settings.h"

class QComboBox;
class QSplitter;

/// The settings and small controls the Selvarin dashboard's pages are built of.
namespace SelvarinDashControls {

inline const QString ChartCardKey = R"(Software\Corvane\Corvane45\Selvarin)";
inline const QString AerialKey = R"(Software\Corvane\Corvane45\Selvarin\Aerial Photography)";
inline constexpr double FeetPerFathom = 6;

Settings Options();
void Select(QComboBox& box, int value);
QToolButton* Button(QWidget* parent, const QString& name, const QString& caption, bool toggle = false);
/// The splitters of a tab: `top` over `middle`, and under that the buttons, kept at their height at the top of
/// their pane. Named `prefix` and "Splitter1", "Splitter2" and "ButtonPanel".
struct TTabPanes {
    QSplitter* Outer;
    /// Of the middle pane and the buttons.
    QSplitter* Inner;
};
TTabPanes ArrangeTabPanes(QWidget* parent, const QString& prefix, QWidget* top, QWidget* middle, QHBoxLayout* buttons);
/// A port's direction as the Ports / Services group asks: degrees, or the compass point.
QString DirectionText(double bearing, bool inDegrees);

}  // namespace SelvarinDashControls
