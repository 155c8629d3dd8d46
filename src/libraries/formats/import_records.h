#pragma once

#include <functional>

#include "libraries/formats/exchange_records.h"
#include "libraries/libraries.h"

/// Whether the waypoint of this name is to be replaced; throws ECancelled to end the import.
using TReplaceQuestion = std::function<bool(const QString& name)>;

/// Adds it all to the current folders of the libraries. Every question is asked before anything changes; with nobody
/// to ask, nothing is replaced.
void ImportRecords(const TLibraries& libraries, TExchangeData data, const TReplaceQuestion& replace = {});
