#pragma once

#include <functional>

#include "libraries/formats/data_formats.h"
#include "libraries/libraries.h"

/// Whether the waypoint, route or track of this name is to be replaced; throws ECancelled to end the import (for a
/// waypoint, after those before it).
using TReplaceQuestion = std::function<bool(DataKind kind, const QString& name)>;

/// How many items of a kind went into one folder of its library, given by its path.
struct TImportedItems {
    DataKind Kind;
    QString Folder;
    int Count = 0;
};

/// Steps done of all, first (0, all) once every question is answered and before anything changes.
using TImportProgress = std::function<void(std::size_t done, std::size_t all)>;

/// Adds it all to the current folders of the libraries. Every question is asked before anything changes; with nobody
/// to ask, nothing is replaced. A Cancel at a waypoint's question ends the import after the waypoints before it. A
/// route or track of `TExchangeData::AskAboutSameLines` that the user does not let it replace leaves the libraries as
/// they were. Gives what went where, by kind and then in the order of the folders' first items; nothing when nothing
/// changed.
std::vector<TImportedItems> ImportRecords(const TLibraries& libraries, TExchangeData data,
                                          const TReplaceQuestion& replace = {}, const TImportProgress& progress = {});
