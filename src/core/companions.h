#pragma once

#include <QString>

// Whether the programs to which data can be handed are installed.

bool IsPalmAppInstalled();
bool IsPocketPcAppInstalled();
