#pragma once

#include <QString>

class QWidget;

/// Copies the whole of a card into its folder on the disk, file by file, showing how far it got; a file that is there
/// already is kept. Gives whether all of it got there; a failure has been shown to the user.
bool CopyChartCard(QWidget* parent, const QString& cardRoot, const QString& cacheFolder);
