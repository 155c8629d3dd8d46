#pragma once

#include <functional>

#include "libraries/formats/data_formats.h"
#include "libraries/libraries.h"

/// Whether the waypoint, route or track of this name is to be replaced; throws ECancelled to end the import.
using TReplaceQuestion = std::function<bool(DataKind kind, const QString& name)>;

/// Adds it all to the current folders of the libraries. Every question is asked before anything changes; with nobody
/// to ask, nothing is replaced. A route or track of `TExchangeData::AskAboutSameLines` that the user does not let it
/// replace leaves the libraries as they were.
void ImportRecords(const TLibraries& libraries, TExchangeData data, const TReplaceQuestion& replace = {});
