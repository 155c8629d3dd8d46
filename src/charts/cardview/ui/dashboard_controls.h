#pragma once

#include <QHBoxLayout>
#include <QString>
#include <QToolButton>

#include "platform/settings.h"

class QComboBox;

/// The settings and small controls the Selvarin dashboard's pages are built of.
namespace SelvarinDashControls {

inline const QString ChartCardKey = R"(Software\Corvane\Corvane45\Selvarin)";
inline const QString AerialKey = R"(Software\Corvane\Corvane45\Selvarin\Aerial Photography)";
inline constexpr double FeetPerFathom = 6;

Settings Options();
void Select(QComboBox& box, int value);
QToolButton* Button(QWidget* parent, const QString& name, const QString& caption, bool toggle = false);
/// The buttons of a tab below its lists, kept at their height at the top of their pane.
QWidget* ButtonPanel(QWidget* parent, const QString& name, QHBoxLayout* buttons);
/// A port's direction as the Ports / Services group asks: degrees, or the compass point.
QString DirectionText(double bearing, bool inDegrees);

}  // namespace SelvarinDashControls
