#pragma once

#include <QString>

// Whether the programs to which data can be handed are installed.

bool IsPalmAppInstalled();
bool IsPocketPcAppInstalled();
/// The path of the Swedish national map viewer, or an empty text.
QString FindLmvViewer();
bool IsLmvViewerInstalled();
