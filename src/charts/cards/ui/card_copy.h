#pragma once

#include <QString>

class QWidget;

/// Copies the whole of a card into its folder on the disk in the folder copy window, which checks the room first and
/// offers Cancel; a file that is there already is kept. Gives whether all of it got there; a failure has been shown to
/// the user, and a copy that did not get through leaves nothing of itself behind.
bool CopyChartCard(QWidget* parent, const QString& cardRoot, const QString& cacheFolder);
